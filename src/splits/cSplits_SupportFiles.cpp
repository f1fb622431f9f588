// The log files of a span of days, for the support file.
#include "cSplits.h"

#include "CheckedNumber.h"
#include "IFileUtility.h"
#include "cSplit.h"

#include <QStringList>

#include <optional>

QStringList cSplits::GetLogFiles(double startDate, double endDate,
                                 std::int32_t adLogFileType) const {
    QStringList found;
    const std::optional<std::int32_t> firstDay = CheckedNumber::Whole<std::int32_t>(startDate);
    const std::optional<std::int32_t> lastDay = CheckedNumber::Whole<std::int32_t>(endDate);
    if (!firstDay || !lastDay)
        return found;
    for (std::int64_t dayNumber = *firstDay; dayNumber <= *lastDay; ++dayNumber) {
        const auto day = static_cast<std::int32_t>(dayNumber);
        for (int i = 1; i <= m_numberSplits; ++i) {
            const cSplit* split = Split(i);
            if (!split)
                continue;
            const std::pair<AdLogFileKind, QString> kinds[] = {
                {kSourceLogFile, split->GetSourceLogFileName(day, false)},
                {kLocalLogCopy, split->GetDestLogFileName(day, false)},
                {kReconcileFile, split->GetReconcileFileName(day)},
            };
            for (const auto& [kind, fileName] : kinds) {
                // A length of 0 or more: the file exists, empty or not.
                if ((adLogFileType & kind) != 0 && IFileUtility::FileLength(fileName) >= 0)
                    found.append(fileName);
            }
        }
    }
    return found;
}
