// Break lengths across splits: one break, a range of breaks, and the fullest version of a break.
#include "cSplits.h"

#include "BreakLengthsRange.h"

#include "IDateTimeUtility.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cSplit.h"

namespace {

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

std::unique_ptr<BreakLengthsRange> cSplits::GetBreakLengthsRange(const SDDateTime& sdStart,
                                                                 const SDDateTime& sdEnd) {
    cDebugTrace trace(QStringLiteral("GetBreakLengthsRange"),
                      QStringLiteral(":") + dateTimeText(sdStart) + QStringLiteral(" to ") +
                          dateTimeText(sdEnd));
    if (!isLoaded()) {
        trace.Exit(QStringLiteral("Exit : No Splits Profile loaded"));
        return nullptr;
    }
    if (m_numberSplits == 0) {
        trace.Exit(QStringLiteral("Exit as No Splits Loaded"));
        return nullptr;
    }
    if (sdStart.Day < 1 || sdEnd.Day < sdStart.Day) {
        trace.Exit(QStringLiteral("Exit as not valid date range"));
        return nullptr;
    }
    // Days not loaded are read from their files, one look per split and day: a range of
    // centuries, from any peer, would keep the program busy for the best part of a minute.
    if (sdEnd.Day - sdStart.Day >= kMostRangeDays) {
        trace.Exit(QStringLiteral("Exit as the date range spans %1 days, more than the %2 days "
                                  "a range may span")
                       .arg(qint64(sdEnd.Day) - sdStart.Day + 1)
                       .arg(kMostRangeDays));
        return nullptr;
    }
    return std::make_unique<BreakLengthsRange>(*this, sdStart, sdEnd);
}

LogItemsPtr cSplits::GetLargestBreak(float breakTime, std::optional<std::int32_t> onDay) const {
    LogItemsPtr largest;
    for (cSplit* split : splitsOnDay(onDay)) {
        const std::int16_t index = split->GetBreakIndexByTime(breakTime);
        const LogItemsPtr items = index > 0 ? split->GetBreak(index, 0, true) : nullptr;
        if (items && (!largest || items->Count() > largest->Count()))
            largest = items;
    }
    return largest;
}
