/*
 * Keeps log items in order, numbered from 1, and sums their lengths. Add and Insert refuse null
 * items, so the totals can dereference every entry. TotalLength skips time-stretch instructions.
 * TotalScheduledLength counts every item's scheduled length.
 */
#include "cLogItems.h"

namespace {

// Compared without case, so "tstretch" also counts as an instruction.
bool isTimeStretchInstruction(const ILogItem& item) {
    return item.CartReference().compare(QLatin1String("TSTRETCH"), Qt::CaseInsensitive) == 0;
}

} // namespace

std::shared_ptr<ILogItems> ILogItems::Create() {
    return std::make_shared<cLogItems>();
}

LogItemPtr cLogItems::Item(int position) const {
    if (position < 1 || position > Count())
        return nullptr;
    return m_items[static_cast<size_t>(position - 1)];
}

bool cLogItems::Add(const LogItemPtr& item) {
    if (!item)
        return false;
    m_items.push_back(item);
    return true;
}

// Position Count()+1 appends. For example, with 3 items, position 4 goes to the end and position 5
// is refused.
bool cLogItems::Insert(const LogItemPtr& item, int position) {
    if (!item || position < 1 || position > Count() + 1)
        return false;
    m_items.insert(m_items.begin() + (position - 1), item);
    return true;
}

bool cLogItems::Remove(int position) {
    if (position < 1 || position > Count())
        return false;
    m_items.erase(m_items.begin() + (position - 1));
    return true;
}

// Uses each item's audio length when it is above 0. Otherwise it uses the scheduled length, but
// only when scheduleWeighted is set. For example, items with audio 30 and with audio 0 but length
// 20 total 50 when weighted and 30 when not. Sums run in double before the final narrowing.
float cLogItems::TotalLength(bool scheduleWeighted) const {
    double total = 0.0;
    for (const LogItemPtr& item : m_items) {
        if (isTimeStretchInstruction(*item))
            continue;
        if (item->AudioLength() > 0.0f)
            total += item->AudioLength();
        else if (scheduleWeighted)
            total += item->Length();
    }
    return static_cast<float>(total);
}

// Unlike TotalLength, this includes time-stretch instruction lines and ignores audio lengths.
float cLogItems::TotalScheduledLength() const {
    double total = 0.0;
    for (const LogItemPtr& item : m_items)
        total += item->Length();
    return static_cast<float>(total);
}
