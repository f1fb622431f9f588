#pragma once

#include "IHDItem.h"

#include <QString>

#include <memory>

// One entry of an item list handed to a player.
struct ItemListEntry {
    HDItemPtr Item;
    int Value1 = 1;
    int Value2 = 0;
    QString SchedulerReference;
    qint64 FilePosition = 0; // position of the item's line in its log file
};

// An ordered list of audio items that a player appends to its own list (IPlayer::ListAddList).
class IItemList {
public:
    virtual ~IItemList() = default;

    // A new empty list of the engine's own kind.
    static std::shared_ptr<IItemList> Create();

    virtual bool Add(const HDItemPtr& item, int value1 = 1, int value2 = 0,
                     const QString& schedulerReference = QString(), qint64 filePosition = 0) = 0;
    virtual int Count() const = 0;
    // 1-based; nothing outside 1..Count.
    virtual HDItemPtr Item(int position) const = 0;
    virtual ItemListEntry Entry(int position) const = 0;
};

using ItemListPtr = std::shared_ptr<IItemList>;
