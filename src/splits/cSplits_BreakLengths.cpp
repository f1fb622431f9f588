// Break lengths across splits: one break, a range of breaks, and the fullest version of a break.
#include "cSplits.h"

#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSplit.h"

#include <QFile>

namespace {

constexpr float kEndOfDay = 86399.99f;
// The next break is looked for this far after the last one found.
constexpr float kNextBreakStep = 0.01f;

QString dateTimeText(const SDDateTime& moment) {
    return bwGeneral::FormatISODateTime(moment);
}

} // namespace

bool cSplits::GetBreakLengths(const SDDateTime& sdBreak, float& shortestLength,
                              float& longestLength) {
    cDebugTrace trace(QStringLiteral("GetBreakLengths"),
                      QStringLiteral(":") + dateTimeText(sdBreak));
    if (!isLoaded()) {
        trace.Exit(QStringLiteral("Exit : No Splits Profile loaded"));
        return false;
    }
    if (sdBreak.Day <= 0) {
        trace.Exit(QStringLiteral("Exit : Invalid Date"));
        return false;
    }
    shortestLength = 0.0f;
    longestLength = 0.0f;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        const float length = split.HasLogItems() && split.GetCurrentBreakDate().Day == sdBreak.Day
                                 ? split.GetBreakLength(sdBreak.Seconds)
                                 : split.GetBreakLengthFromFile(sdBreak);
        if (length > longestLength)
            longestLength = length;
        // The shortest non-zero length: a split without the break (0) hides no other split's
        // length, whichever comes first.
        if (length > 0.0f && (shortestLength == 0.0f || length < shortestLength))
            shortestLength = length;
    }
    return true;
}

QList<std::pair<SDDateTime, float>> cSplits::breakLengthsOfDay(cSplit& split, std::int32_t day,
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

std::optional<QList<cSplits::BreakLengths>> cSplits::GetBreakLengthsRange(const SDDateTime& sdStart,
                                                                          const SDDateTime& sdEnd) {
    cDebugTrace trace(QStringLiteral("GetBreakLengthsRange"),
                      QStringLiteral(":") + dateTimeText(sdStart) + QStringLiteral(" to ") +
                          dateTimeText(sdEnd));
    if (!isLoaded()) {
        trace.Exit(QStringLiteral("Exit : No Splits Profile loaded"));
        return std::nullopt;
    }
    if (m_numberSplits == 0) {
        trace.Exit(QStringLiteral("Exit as No Splits Loaded"));
        return std::nullopt;
    }
    if (sdStart.Day < 1 || sdEnd.Day < sdStart.Day) {
        trace.Exit(QStringLiteral("Exit as not valid date range"));
        return std::nullopt;
    }
    // Days not loaded are read from their files, one look per split and day: a range of
    // centuries, from any peer, would hold the program for the best part of a minute.
    if (sdEnd.Day - sdStart.Day >= kMostRangeDays) {
        trace.Exit(QStringLiteral("Exit as date range longer than a year"));
        return std::nullopt;
    }

    QList<QList<std::pair<SDDateTime, float>>> perSplit;
    for (int i = 1; i <= m_numberSplits; ++i) {
        QList<std::pair<SDDateTime, float>> pairs;
        for (std::int32_t day = sdStart.Day; day <= sdEnd.Day; ++day) {
            const float from = day == sdStart.Day ? std::max(sdStart.Seconds, 0.0f) : 0.0f;
            const float to = day == sdEnd.Day ? sdEnd.Seconds : kEndOfDay;
            pairs += breakLengthsOfDay(*Split(i), day, from, to);
        }
        perSplit.append(pairs);
    }

    const auto earlier = [](const SDDateTime& a, const SDDateTime& b) {
        return a.Day < b.Day || (a.Day == b.Day && a.Seconds < b.Seconds);
    };
    QList<BreakLengths> merged;
    QList<int> readAt(perSplit.size(), 0);
    for (;;) {
        std::optional<SDDateTime> next;
        for (int s = 0; s < perSplit.size(); ++s) {
            if (readAt[s] < perSplit[s].size() &&
                (!next || earlier(perSplit[s][readAt[s]].first, *next)))
                next = perSplit[s][readAt[s]].first;
        }
        if (!next)
            break;
        BreakLengths entry{*next, 0.0f, 0.0f};
        bool anyLacks = false;
        bool shortestSet = false;
        for (int s = 0; s < perSplit.size(); ++s) {
            if (readAt[s] < perSplit[s].size() && perSplit[s][readAt[s]].first == *next) {
                const float length = perSplit[s][readAt[s]].second;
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
        merged.append(entry);
    }
    return merged;
}

LogItemsPtr cSplits::GetLargestBreak(float breakTime) const {
    LogItemsPtr largest;
    for (int i = 1; i <= m_numberSplits; ++i) {
        cSplit& split = *Split(i);
        const std::int16_t index = split.GetBreakIndexByTime(breakTime);
        const LogItemsPtr items = index > 0 ? split.GetBreak(index, 0, true) : nullptr;
        if (items && (!largest || items->Count() > largest->Count()))
            largest = items;
    }
    return largest;
}
