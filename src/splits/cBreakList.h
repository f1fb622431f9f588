#pragma once

#include "ILogItems.h"

#include <QHash>
#include <QString>
#include <QVector>

// The breaks of one day, positions 1 to Count, each under a key "HH:MM:SS-NNN-001" where NNN
// keeps breaks with the same time apart (001, 002, ...). Keys only keep entries distinct:
// every lookup goes by position.
class cBreakList {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    // Nothing outside 1 to Count.
    LogItemsPtr Item(int position) const;
    QString Key(int position) const;

    // The time of a break is the scheduled time of its first item.
    void Append(const LogItemsPtr& logItems);
    // Stands at position afterwards; past the end appends.
    void Insert(const LogItemsPtr& logItems, int position);
    void Clear();

    // The first break at or after the time, the last at or before it; 0 when there is none.
    // A list in order of time (as logs are) is searched by halves, any other from its ends.
    int FirstAtOrAfter(float time) const;
    int LastAtOrBefore(float time) const;

    static float BreakTime(const ILogItems& logItems);

private:
    struct Entry {
        QString key;
        LogItemsPtr items;
    };

    QString newKey(const LogItemsPtr& logItems);
    float timeAt(int index) const; // by index from 0

    QVector<Entry> m_entries;
    QHash<QString, int> m_keysOfTime; // how many keys a time text has had
    bool m_inOrder = true;            // every break's time at or after the one before
};
