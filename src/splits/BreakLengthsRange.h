#pragma once

#include "SDDateTime.h"
#include "cSplits.h"

#include <QList>

#include <cstdint>
#include <utility>

// The break lengths of a range of days across the splits, read one split's day at a time, so
// that a caller can let other work run between the steps. Each step looks at the split as it is
// then: its loaded day if it has that day loaded, else that day's log file.
class BreakLengthsRange {
public:
    BreakLengthsRange(cSplits& splits, const SDDateTime& sdStart, const SDDateTime& sdEnd);

    bool AtEnd() const { return m_day > m_end.Day; }
    // Reads the next split's breaks of the day under way; the day's breaks join the list once
    // every split has been read.
    void ReadNext();
    // Every break read so far, in time order.
    const QList<cSplits::BreakLengths>& Breaks() const { return m_breaks; }

private:
    using DayBreaks = QList<std::pair<SDDateTime, float>>;
    void mergeDay();

    cSplits& m_splits;
    SDDateTime m_start;
    SDDateTime m_end;
    int m_numberSplits;
    std::int32_t m_day;
    int m_splitNumber = 1;
    QList<DayBreaks> m_dayOfSplits;
    QList<cSplits::BreakLengths> m_breaks;
};
