#include "cBreakList.h"

#include "IDateTimeUtility.h"

LogItemsPtr cBreakList::Item(int position) const {
    return position >= 1 && position <= Count() ? m_entries[position - 1].items : nullptr;
}

QString cBreakList::Key(int position) const {
    return position >= 1 && position <= Count() ? m_entries[position - 1].key : QString();
}

void cBreakList::Append(const LogItemsPtr& logItems) {
    Insert(logItems, Count() + 1);
}

void cBreakList::Insert(const LogItemsPtr& logItems, int position) {
    Entry entry{newKey(logItems), logItems};
    m_keys.insert(entry.key);
    m_entries.insert(std::clamp(position, 1, Count() + 1) - 1, std::move(entry));
}

void cBreakList::Clear() {
    m_entries.clear();
    m_keys.clear();
}

float cBreakList::BreakTime(const ILogItems& logItems) {
    const LogItemPtr first = logItems.Item(1);
    return first ? first->ScheduledTime() : -1.0f;
}

QString cBreakList::newKey(const LogItemsPtr& logItems) const {
    const QString timeText = IDateTimeUtility::SecondsToText(logItems ? BreakTime(*logItems) : -1.0,
                                                             IDateTimeUtility::fmtHMS);
    for (int number = 1;; ++number) {
        const QString key =
            QStringLiteral("%1-%2-001").arg(timeText).arg(number, 3, 10, QLatin1Char('0'));
        if (!m_keys.contains(key))
            return key;
    }
}
