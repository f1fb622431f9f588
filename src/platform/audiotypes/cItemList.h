/*
 * A vector-backed item list that keeps the order of Add. Item reads through Entry, so a position
 * out of range yields the default entry's item.
 */
#pragma once

#include "IItemList.h"

#include <vector>

// The engine's item list.
class cItemList : public IItemList {
public:
    bool Add(const HDItemPtr& item, int value1, int value2, const QString& schedulerReference,
             qint64 filePosition) override;
    int Count() const override { return static_cast<int>(m_entries.size()); }
    HDItemPtr Item(int position) const override { return Entry(position).Item; }
    ItemListEntry Entry(int position) const override;

private:
    std::vector<ItemListEntry> m_entries;
};
