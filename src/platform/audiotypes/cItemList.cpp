/*
 * Keeps item-list entries in the order they are added, numbered from 1. Add refuses a null item,
 * and Entry gives a default entry for any position outside 1..Count.
 */
#include "cItemList.h"

std::shared_ptr<IItemList> IItemList::Create() {
    return std::make_shared<cItemList>();
}

bool cItemList::Add(const HDItemPtr& item, int value1, int value2,
                    const QString& schedulerReference, qint64 filePosition) {
    if (!item)
        return false;
    m_entries.push_back({item, value1, value2, schedulerReference, filePosition});
    return true;
}

ItemListEntry cItemList::Entry(int position) const {
    // Position 0 or Count()+1 gives an empty ItemListEntry rather than touching the vector.
    if (position < 1 || position > Count())
        return {};
    return m_entries[static_cast<size_t>(position - 1)];
}
