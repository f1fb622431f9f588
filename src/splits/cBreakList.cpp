#include "cBreakList.h"

#include "IDateTimeUtility.h"

#include <algorithm>

namespace {

float timeOf(const LogItemsPtr& items) {
    return items ? cBreakList::BreakTime(*items) : -1.0f;
}

// In a list in time order, how many entries from the start hold: found by halves.
template <class Holds> int countFromStartWhile(int count, Holds holds) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (holds(middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

LogItemsPtr cBreakList::Item(int position) const {
    return position >= 1 && position <= Count() ? m_entries[position - 1].items : nullptr;
}

QString cBreakList::Key(int position) const {
    return position >= 1 && position <= Count() ? m_entries[position - 1].key : QString();
}

void cBreakList::Append(const LogItemsPtr& logItems) {
    Insert(logItems, Count() + 1);
}

float cBreakList::timeAt(int index) const {
    return timeOf(m_entries[index].items);
}

void cBreakList::Insert(const LogItemsPtr& logItems, int position) {
    const int index = std::clamp(position, 1, Count() + 1) - 1;
    const float time = timeOf(logItems);
    // Negated so that a time that is no number puts the list out of order as well.
    if (index > 0 && !(timeAt(index - 1) <= time))
        m_inOrder = false;
    if (index < Count() && !(time <= timeAt(index)))
        m_inOrder = false;
    m_entries.insert(index, Entry{newKey(logItems), logItems});
}

void cBreakList::Clear() {
    m_entries.clear();
    m_keysOfTime.clear();
    m_inOrder = true;
}

int cBreakList::FirstAtOrAfter(float time) const {
    if (!m_inOrder) {
        for (int i = 0; i < Count(); ++i) {
            if (timeAt(i) >= time)
                return i + 1;
        }
        return 0;
    }
    const int before = countFromStartWhile(Count(), [&](int i) { return timeAt(i) < time; });
    return before < Count() ? before + 1 : 0;
}

int cBreakList::LastAtOrBefore(float time) const {
    if (!m_inOrder) {
        for (int i = Count() - 1; i >= 0; --i) {
            if (timeAt(i) <= time)
                return i + 1;
        }
        return 0;
    }
    // The position of the last at or before, 0 for none.
    return countFromStartWhile(Count(), [&](int i) { return timeAt(i) <= time; });
}

float cBreakList::BreakTime(const ILogItems& logItems) {
    const LogItemPtr first = logItems.Item(1);
    return first ? first->ScheduledTime() : -1.0f;
}

// Keys are never taken away but all at once, so the numbers in use for a time run from 1 up:
// the next one is found without trying those before it.
QString cBreakList::newKey(const LogItemsPtr& logItems) {
    const QString timeText = IDateTimeUtility::SecondsToText(logItems ? BreakTime(*logItems) : -1.0,
                                                             IDateTimeUtility::fmtHMS);
    const int number = ++m_keysOfTime[timeText];
    QString key;
    key.reserve(timeText.size() + 8);
    key += timeText;
    key += QLatin1Char('-');
    key += QString::number(number).rightJustified(3, QLatin1Char('0'));
    key += QLatin1StringView("-001");
    return key;
}
