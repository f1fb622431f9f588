#pragma once

#include "IHDItem.h"

#include <QString>

#include <cstdint>
#include <memory>

// One item of a break or of a list of current items: what the log schedules, and the
// audio item that plays it once looked up. Lengths are seconds.
class ILogItem {
public:
    virtual ~ILogItem() = default;

    static std::shared_ptr<ILogItem> Create();

    virtual QString CartReference() const = 0; // "TSTRETCH" marks a time-stretch instruction
    virtual void SetCartReference(const QString& reference) = 0;
    // The cart field as the log line that the item was read from holds it, before any cart
    // offset; empty for an item that no log line gave, or whose cart was set since.
    virtual QString LogLineCart() const = 0;
    virtual void SetLogLineCart(const QString& cart) = 0;
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual QString Artist() const = 0;
    virtual void SetArtist(const QString& artist) = 0;
    virtual QString Description() const = 0; // the second descriptive text
    virtual void SetDescription(const QString& description) = 0;
    virtual QString ItemType() const = 0;
    virtual void SetItemType(const QString& type) = 0;
    virtual QString SchedulerReference() const = 0;
    virtual void SetSchedulerReference(const QString& reference) = 0;
    virtual QString Notes() const = 0;
    virtual void SetNotes(const QString& notes) = 0;

    virtual HDItemPtr HDItem() const = 0;
    virtual void SetHDItem(const HDItemPtr& item) = 0;

    virtual float Length() const = 0; // scheduled
    virtual void SetLength(float seconds) = 0;
    virtual float AudioLength() const = 0; // actual; 0 or less without audio
    virtual void SetAudioLength(float seconds) = 0;
    virtual float TimeStretchLength() const = 0; // target of a "TSTRETCH" item
    virtual void SetTimeStretchLength(float seconds) = 0;

    virtual float ScheduledTime() const = 0; // seconds since midnight
    virtual void SetScheduledTime(float seconds) = 0;
    virtual std::int32_t BreakDate() const = 0; // day number
    virtual void SetBreakDate(std::int32_t day) = 0;
    virtual qint64 FilePosition() const = 0; // 0 for an item not read from a file
    virtual void SetFilePosition(qint64 position) = 0;

    // Two engine codes (adverts carry 2 and 4) and two further values (50 and 50).
    virtual int EngineCode(int index) const = 0;
    virtual void SetEngineCode(int index, int code) = 0;
    virtual int EngineValue(int index) const = 0;
    virtual void SetEngineValue(int index, int value) = 0;

    // The item as blank-separated name=value attributes whose values hold no blank or comma,
    // so that it can stand as one field of a protocol line. Deserialise reads it back (the
    // audio item excepted) and ignores attributes it does not know.
    virtual QString Serialise() const = 0;
    virtual bool Deserialise(const QString& text) = 0;
    // Another item with the same values, as Deserialise of Serialise gives, the audio item
    // likewise left behind.
    virtual std::shared_ptr<ILogItem> Copy() const = 0;
};

using LogItemPtr = std::shared_ptr<ILogItem>;
