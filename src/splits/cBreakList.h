#pragma once

#include "ILogItems.h"
#include "LogDayLines.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The breaks of one day, positions 1 to Count, each under a key "HH:MM:SS-NNN-001" where NNN
// keeps breaks with the same time apart (001, 002, ...). Keys only keep entries distinct:
// every lookup goes by position. A break read from a log holds its lines until its items are
// first asked for.
class cBreakList {
public:
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool IsEmpty() const { return m_entries.empty(); }
    // Nothing outside 1 to Count.
    LogItemsPtr Item(int position) const;
    QString Key(int position) const;

    // The time of a break is the scheduled time of its first item.
    void Append(const LogItemsPtr& logItems);
    // Stands at position afterwards; past the end appends.
    void Insert(const LogItemsPtr& logItems, int position);
    // The breaks appended from here on take their lines from these.
    void SetDayLines(std::shared_ptr<const LogDayLines> lines) { m_lines = std::move(lines); }
    // A break of the day's lines first to first + count - 1, whose first line is timed time.
    void AppendLines(float time, int first, int count);
    void Clear();

    // The first break at or after the time, the last at or before it; 0 when there is none.
    // A list in order of time (as logs are) is searched by halves, any other from its ends.
    int FirstAtOrAfter(float time) const;
    int LastAtOrBefore(float time) const;

    static float BreakTime(const ILogItems& logItems);

private:
    struct Entry {
        float keyTime; // the break's time when it was stored, which its key shows
        int keyNumber;
        // Made from the lines on first use; the key's time stands for theirs until then.
        mutable LogItemsPtr items;
        int firstLine;
        int lineCount;
    };

    void insertEntry(Entry entry, int position);
    // The number of the next key of the time; appending is cheaper than inserting.
    int nextKeyNumber(float time, bool appending);
    static QString keyTimeText(float time);
    // The items of an entry, made from its lines first when need be.
    const LogItemsPtr& itemsOf(const Entry& entry) const;
    float timeAt(int index) const; // by index from 0

    std::vector<Entry> m_entries;
    std::shared_ptr<const LogDayLines> m_lines;
    // How many keys a time text has had. Counted once a break goes anywhere but after the last
    // in time: until then the keys of a time stand together at the end.
    QHash<QString, int> m_keysOfTime;
    bool m_keysCounted = false;
    bool m_inOrder = true; // every break's time at or after the one before
};
