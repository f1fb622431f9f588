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

const LogItemsPtr& cBreakList::itemsOf(const Entry& entry) const {
    if (!entry.items && m_lines)
        entry.items = m_lines->MakeItems(entry.firstLine, entry.lineCount);
    return entry.items;
}

LogItemsPtr cBreakList::Item(int position) const {
    return position >= 1 && position <= Count() ? itemsOf(m_entries[size_t(position - 1)])
                                                : nullptr;
}

QString cBreakList::keyTimeText(float time) {
    return IDateTimeUtility::SecondsToText(time, IDateTimeUtility::fmtHMS);
}

QString cBreakList::Key(int position) const {
    if (position < 1 || position > Count())
        return QString();
    const Entry& entry = m_entries[size_t(position - 1)];
    const QString timeText = keyTimeText(entry.keyTime);
    QString key;
    key.reserve(timeText.size() + 8);
    key += timeText;
    key += QLatin1Char('-');
    key += QString::number(entry.keyNumber).rightJustified(3, QLatin1Char('0'));
    key += QLatin1StringView("-001");
    return key;
}

// Keys are never taken away but all at once, so the numbers in use for a time run from 1 up:
// the next one is found without trying those before it.
int cBreakList::nextKeyNumber(float time, bool appending) {
    const Entry* last = m_entries.empty() ? nullptr : &m_entries.back();
    if (!m_keysCounted && appending && (!last || last->keyTime <= time)) {
        // Times a second or more apart never show the same text.
        const bool sameText =
            last && (last->keyTime == time || (time - last->keyTime < 1.0f &&
                                               keyTimeText(last->keyTime) == keyTimeText(time)));
        return sameText ? last->keyNumber + 1 : 1;
    }
    if (!m_keysCounted) {
        for (const Entry& entry : m_entries) {
            int& count = m_keysOfTime[keyTimeText(entry.keyTime)];
            count = std::max(count, entry.keyNumber);
        }
        m_keysCounted = true;
    }
    return ++m_keysOfTime[keyTimeText(time)];
}

void cBreakList::Append(const LogItemsPtr& logItems) {
    Insert(logItems, Count() + 1);
}

float cBreakList::timeAt(int index) const {
    const Entry& entry = m_entries[size_t(index)];
    return entry.items ? timeOf(entry.items) : entry.keyTime;
}

void cBreakList::Insert(const LogItemsPtr& logItems, int position) {
    insertEntry({timeOf(logItems), 0, logItems, 0, 0}, position);
}

void cBreakList::AppendLines(float time, int first, int count) {
    insertEntry({time, 0, nullptr, first, count}, Count() + 1);
}

void cBreakList::insertEntry(Entry entry, int position) {
    const int index = std::clamp(position, 1, Count() + 1) - 1;
    const float time = entry.keyTime;
    // Negated so that a time that is no number puts the list out of order as well.
    if (index > 0 && !(timeAt(index - 1) <= time))
        m_inOrder = false;
    if (index < Count() && !(time <= timeAt(index)))
        m_inOrder = false;
    entry.keyNumber = nextKeyNumber(time, index == Count());
    m_entries.insert(m_entries.begin() + index, std::move(entry));
}

void cBreakList::Clear() {
    m_entries.clear();
    m_lines.reset();
    m_keysOfTime.clear();
    m_keysCounted = false;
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
