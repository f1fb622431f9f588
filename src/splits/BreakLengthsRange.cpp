#include "BreakLengthsRange.h"

#include "IFileUtility.h"
#include "cSplit.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

constexpr float kEndOfDay = 86399.99f;
// The next break is looked for this far after the last one found.
constexpr float kNextBreakStep = 0.01f;

// The (break, length) pairs of one split for one day's window of times.
QList<std::pair<SDDateTime, float>> breakLengthsOfDay(cSplit& split, std::int32_t day,
                                                      float fromTime, float toTime) {
    QList<std::pair<SDDateTime, float>> found;
    if (split.HasLogItems() && split.GetCurrentBreakDate().Day == day) {
        float time = fromTime;
        while (split.GetFirstBreakIndexByTime(time) > 0 && time <= toTime) {
            found.append({SDDateTime{day, time}, split.GetBreakLength(time)});
            time += kNextBreakStep;
        }
        return found;
    }

    QString fileName = split.GetDestLogFileName(day, false);
    if (IFileUtility::FileLength(fileName) < 0)
        fileName = split.GetSourceLogFileName(day, false);
    QFile file(fileName);
    if (IFileUtility::FileLength(fileName) <= 0 || !file.open(QIODevice::ReadOnly))
        return found;
    float firstTime = fromTime;
    qint64 position = split.GetFirstBreakFromFileNo(file, firstTime);
    // The reader refuses a position past the end, which ends the day.
    while (position > 0) {
        qint64 next = 0;
        const LogItemsPtr items = split.ReadBreakFromFile(day, file, position, next, true);
        if (!items || next <= 0)
            break;
        position = next;
        if (items->Count() == 0)
            continue;
        const float time = items->Item(1)->ScheduledTime();
        if (time > toTime)
            break;
        found.append({SDDateTime{day, time}, items->TotalLength(true)});
    }
    return found;
}

} // namespace

BreakLengthsRange::BreakLengthsRange(cSplits& splits, const SDDateTime& sdStart,
                                     const SDDateTime& sdEnd)
    : m_splits(splits), m_start(sdStart), m_end(sdEnd), m_numberSplits(splits.NumberSplits()),
      m_day(sdStart.Day) {}

void BreakLengthsRange::ReadNext() {
    if (AtEnd())
        return;
    const float from = m_day == m_start.Day ? std::max(m_start.Seconds, 0.0f) : 0.0f;
    const float to = m_day == m_end.Day ? m_end.Seconds : kEndOfDay;
    // A split gone since the range began (the profile was loaded again) has no breaks.
    cSplit* split = m_splits.Split(m_splitNumber);
    m_dayOfSplits.append(split ? breakLengthsOfDay(*split, m_day, from, to) : DayBreaks{});
    if (++m_splitNumber <= m_numberSplits)
        return;
    mergeDay();
    m_dayOfSplits.clear();
    m_splitNumber = 1;
    ++m_day;
}

// The day's breaks of every split in time order. Days follow one another, so merging day by day
// gives the order that one merge of the whole range would.
void BreakLengthsRange::mergeDay() {
    const auto earlier = [](const SDDateTime& a, const SDDateTime& b) {
        return a.Day < b.Day || (a.Day == b.Day && a.Seconds < b.Seconds);
    };
    QList<int> readAt(m_dayOfSplits.size(), 0);
    for (;;) {
        std::optional<SDDateTime> next;
        for (int s = 0; s < m_dayOfSplits.size(); ++s) {
            if (readAt[s] < m_dayOfSplits[s].size() &&
                (!next || earlier(m_dayOfSplits[s][readAt[s]].first, *next)))
                next = m_dayOfSplits[s][readAt[s]].first;
        }
        if (!next)
            break;
        cSplits::BreakLengths entry{*next, 0.0f, 0.0f};
        bool anyLacks = false;
        bool shortestSet = false;
        for (int s = 0; s < m_dayOfSplits.size(); ++s) {
            if (readAt[s] < m_dayOfSplits[s].size() && m_dayOfSplits[s][readAt[s]].first == *next) {
                const float length = m_dayOfSplits[s][readAt[s]].second;
                if (!shortestSet || length < entry.ShortestLength)
                    entry.ShortestLength = length;
                shortestSet = true;
                entry.LongestLength = std::max(entry.LongestLength, length);
                ++readAt[s];
            } else {
                anyLacks = true;
            }
        }
        // A split that lacks the break makes it the shortest, whatever the order of the splits.
        if (anyLacks)
            entry.ShortestLength = 0.0f;
        m_breaks.append(entry);
    }
}
