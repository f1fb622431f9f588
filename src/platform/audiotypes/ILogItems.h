#pragma once

#include "ILogItem.h"

#include <memory>

// An ordered collection of log items (a break, or a list of current items), items 1 to Count.
class ILogItems {
public:
    virtual ~ILogItems() = default;

    static std::shared_ptr<ILogItems> Create();

    virtual int Count() const = 0;
    // 1-based; nothing outside 1..Count.
    virtual LogItemPtr Item(int position) const = 0;
    virtual bool Add(const LogItemPtr& item) = 0;
    // Makes the item stand at position (Count + 1 appends); false outside 1..Count + 1.
    virtual bool Insert(const LogItemPtr& item, int position) = 0;
    virtual bool Remove(int position) = 0;
    virtual void Clear() = 0;

    // False: the audio the items hold (the actual lengths), which time-stretching divides.
    // True: the break's length, each item counted with its actual length when it has audio
    // and with its scheduled length otherwise. Time-stretch instructions count in neither.
    virtual float TotalLength(bool scheduleWeighted) const = 0;
    // The sum of the scheduled lengths.
    virtual float TotalScheduledLength() const = 0;
};

using LogItemsPtr = std::shared_ptr<ILogItems>;
