// The log files of a span of days, for the support file.
#include "cSplits.h"

#include "CheckedNumber.h"
#include "IFileUtility.h"
#include "cSplit.h"

#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace {

// A label for each log file kind; a value outside the three kinds gives an empty label.
QString kindName(cSplits::AdLogFileKind kind) {
    switch (kind) {
    case cSplits::kSourceLogFile:
        return QStringLiteral("Source Log");
    case cSplits::kLocalLogCopy:
        return QStringLiteral("Local Log");
    case cSplits::kReconcileFile:
        return QStringLiteral("Reconcile File");
    }
    return {};
}

// The number always, and the name when the split has one of its own.
QString splitLabel(int number, const QString& splitName) {
    const QString numbered = cSplit::DefaultName(number);
    const QString name = splitName.trimmed();
    return name.isEmpty() || name == numbered ? numbered : numbered + QLatin1Char(' ') + name;
}

} // namespace

QStringList cSplits::GetLogFiles(double startDate, double endDate,
                                 std::int32_t adLogFileType) const {
    QStringList paths;
    for (const NamedLogFile& file : GetNamedLogFiles(startDate, endDate, adLogFileType))
        paths.append(file.path);
    return paths;
}

QList<cSplits::NamedLogFile> cSplits::GetNamedLogFiles(double startDate, double endDate,
                                                       std::int32_t adLogFileType) const {
    QList<NamedLogFile> found;
    // If either date fails the whole-number check, the result is an empty list.
    const std::optional<std::int32_t> firstDay = CheckedNumber::Whole<std::int32_t>(startDate);
    const std::optional<std::int32_t> lastDay = CheckedNumber::Whole<std::int32_t>(endDate);
    if (!firstDay || !lastDay)
        return found;
    // The counter is 64-bit, so a last day at the 32-bit maximum still ends the loop instead of
    // overflowing. A start after the end gives no files.
    for (std::int64_t dayNumber = *firstDay; dayNumber <= *lastDay; ++dayNumber) {
        const auto day = static_cast<std::int32_t>(dayNumber);
        for (int i = 1; i <= m_numberSplits; ++i) {
            const cSplit* split = Split(i);
            if (!split)
                continue;
            // Three candidate files per split per day. The requested type is tested as bits, so
            // one call can ask for several kinds together.
            const std::pair<AdLogFileKind, QString> kinds[] = {
                {kSourceLogFile, split->GetSourceLogFileName(day, false)},
                {kLocalLogCopy, split->GetDestLogFileName(day, false)},
                {kReconcileFile, split->GetReconcileFileName(day)},
            };
            for (const auto& [kind, fileName] : kinds) {
                // A length of 0 or more: the file exists, empty or not.
                if ((adLogFileType & kind) != 0 && IFileUtility::FileLength(fileName) >= 0)
                    found.append({fileName, splitLabel(i, split->SplitName()) +
                                                QStringLiteral(" - ") + kindName(kind) +
                                                QStringLiteral(" - ") +
                                                QFileInfo(fileName).fileName()});
            }
        }
    }
    return found;
}
