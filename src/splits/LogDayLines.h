#pragma once

#include "ILogItems.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <vector>

// A split's own advert lines of one day, kept as the text they were read as (in the current
// layout, one byte a character), so that the log items of a break are made only when the break
// is first asked for. A day of many breaks then costs little more than its text, where items
// for every line would cost several times as much, all of it fresh memory.
class LogDayLines {
public:
    // Every item made gets the day and has the offset added to a numeric cart.
    LogDayLines(std::int32_t breakDate, std::int32_t hdOffset)
        : m_breakDate(breakDate), m_hdOffset(hdOffset) {}

    // A line in the current layout, one byte a character, and where it starts in its file,
    // counted from 1.
    void Append(QByteArrayView currentLine, qint64 filePosition);
    int Count() const { return static_cast<int>(m_lines.size()); }
    // The items of the lines first to first + count - 1, counted from 0.
    LogItemsPtr MakeItems(int first, int count) const;

    // The log item of one advert line in the current layout, without its audio item.
    static LogItemPtr MakeItem(QStringView currentLine, std::int32_t hdOffset);

private:
    struct Line {
        qint64 FilePosition;
        qsizetype Start; // in m_text
    };

    std::int32_t m_breakDate;
    std::int32_t m_hdOffset;
    QByteArray m_text;
    std::vector<Line> m_lines;
};
