#pragma once

#include "IHDItem.h"
#include "IItemList.h"
#include "IPlayLogEntry.h"
#include "IPlayerItem.h"

#include <QString>

// One player of the engine. Status and phase values: PlayerCodes.h. Everything runs on the
// main thread; the player raises its events through the players collection's PlayerEvent.
class IPlayer {
public:
    virtual ~IPlayer() = default;

    virtual int PlayerNumber() const = 0;
    virtual int Status() const = 0;
    // 10 in the intro, 15 after it, 20 once the last item has reached its extro.
    virtual int PlayPhase() const = 0;

    virtual QString Tag() const = 0;
    virtual void SetTag(const QString& tag) = 0;
    // Applied to what the player loads from now on; 1 plays unstretched. An item's own ratio
    // (IHDItem::TimeStretchRatio above 0) wins over the player's.
    virtual float TimeStretchRatio() const = 0;
    virtual void SetTimeStretchRatio(float ratio) = 0;

    // Seconds since the loaded material (item or list) started, and what remains of it.
    virtual float Position() const = 0;
    virtual float SecondsRemaining() const = 0;
    virtual float TimeValue2() const = 0; // the remaining time, as the second time reading

    virtual int Volume() const = 0; // 0 to 100
    virtual void SetVolume(int volume) = 0;
    virtual bool PreviewMode() const = 0;
    virtual void SetPreviewMode(bool preview) = 0;
    virtual bool AutoEject() const = 0;
    virtual void SetAutoEject(bool autoEject) = 0;

    virtual bool ListMode() const = 0;
    // True while a further list item waits behind the one playing.
    virtual bool ItemLoaded() const = 0;
    virtual IPlayerItem* ItemList() = 0;
    virtual HDItemPtr CurrentItem() const = 0;
    virtual QString CurrentItemReference() const = 0;
    virtual PlayLogEntryPtr PlayLogEntry() const = 0;     // the play in progress
    virtual PlayLogEntryPtr LastPlayLogEntry() const = 0; // the play that ended last

    // With an item: load it (replacing what the player holds) and cue or play it; without:
    // cue again or play what is loaded. runItemActions travels as sValue2 of the start
    // events, telling listeners whether to run the item's start command.
    virtual bool Cue(const HDItemPtr& item, bool runItemActions) = 0;
    virtual bool Play(const HDItemPtr& item, bool runItemActions) = 0;
    virtual bool Pause() = 0;
    // Empty the player, at once (raising 18 before returning) or after a fade-out.
    virtual bool Eject(float fadeSeconds) = 0;
    virtual bool CloseItem(float fadeSeconds) = 0;
    // Fade out from a position over a length, then close.
    virtual bool Fade(float startPosition, float fadeLength, int kind) = 0;
    // Appends items to the player's list; the list is cued by ItemList()->CueItems.
    virtual bool ListAddList(const IItemList& list) = 0;
};
