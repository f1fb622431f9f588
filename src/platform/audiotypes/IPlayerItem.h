#pragma once

#include "IHDItem.h"
#include "IPlayLogEntry.h"

// The list a player holds (its list object). Entries are numbered from 1.
class IPlayerItem {
public:
    virtual ~IPlayerItem() = default;

    // Cues the player's list at a volume (0 to 100); false when there is nothing to cue.
    virtual bool CueItems(int volume) = 0;
    virtual int ListIndex() const = 0; // the entry playing or last played; 0 before the first
    virtual int Count() const = 0;
    virtual HDItemPtr Item(int index) const = 0;
    // The entry of the list as a whole (its audio item is the engine's "LIST" item).
    virtual PlayLogEntryPtr PlayLogEntry() const = 0;
    // The entry of the list item that finished last.
    virtual PlayLogEntryPtr PreviousListItemPlayLog() const = 0;
};
