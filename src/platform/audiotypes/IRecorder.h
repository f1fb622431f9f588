#pragma once

#include "IAudioFormat.h"
#include "IHDItem.h"

#include <QString>

// The engine's recorder: records the default input into a new audio file for a cart.
// Statuses: PlayerCodes kRecorder*; events go through IPlayers::RecorderEvent.
class IRecorder {
public:
    virtual ~IRecorder() = default;

    virtual int Status() const = 0;
    // Prepares a recording for the item's cart (status 11). format may be null (the default).
    virtual bool Load(const HDItemPtr& item, IAudioFormat* format, int number, float startPosition,
                      int options) = 0;
    // Starts, or resumes when paused or cued.
    virtual bool Record() = 0;
    virtual bool Pause() = 0;
    // Ends the recording: 0 discards it, 1 keeps it, 2 asks the user.
    virtual bool Close(int saveMode) = 0;

    virtual HDItemPtr RecordedItem() const = 0;
    virtual float RecordedLength() const = 0;
    virtual QString Description() const = 0;
};
