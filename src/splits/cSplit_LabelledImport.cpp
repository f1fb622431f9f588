// A labelled section of a source log (break, time-stretch window and cart marker lines) turned
// into advert log lines of the local copy, breaks in order of time.
#include "cSplit.h"

#include "AdvertLog_FN.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "IPlayoutAudio.h"
#include "bwGeneral.h"
#include "cSplits.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Columns counted from 1.
QString columns(const QString& line, int first, int last) {
    return line.mid(first - 1, last - first + 1);
}

float timeOf(const QString& line) {
    return static_cast<float>(IGeneralUtility::TextToSeconds(columns(line, 1, 8).trimmed(), 2));
}

struct LabelledBreak {
    float Time = -1.0f;
    QStringList Lines;
};

} // namespace

bool cSplit::isLabelledSectionStart(QStringView line) {
    return line.size() >= 19 && line.sliced(9, 10) == QLatin1String("LABL START");
}

bool cSplit::ImportLabelledLogFile(QIODevice& sourceFile, QIODevice& destFile, qint64 length,
                                   int lastProgress) {
    float breakTime = -1.0f;
    float stretchLength = -1.0f;
    float windowStart = 0.0f;
    bool hasAdverts = false;
    QStringList lines;
    QList<LabelledBreak> breaks;
    const IPlayoutAudio* const store = m_owner.Engine().PlayoutAudio;

    const auto finishBreak = [&] {
        if (stretchLength > 0.0f)
            lines.append(AdvertLog_FN::MakeAdLogLineFromSeconds(
                breakTime, QString(), AdvertLog_FN::kTimeStretch,
                QStringLiteral("<< Time Stretch to ") +
                    IDateTimeUtility::SecondsToText(stretchLength, IDateTimeUtility::fmtHMS) +
                    QStringLiteral(" >>"),
                QString(), stretchLength));
        breaks.append({breakTime, lines});
        lines.clear();
    };

    bool ok = true;
    while (ok && !sourceFile.atEnd()) {
        const auto progress =
            static_cast<int>(std::clamp(std::lround(static_cast<double>(sourceFile.pos()) * 100.0 /
                                                    std::max<qint64>(length, 1)),
                                        0L, 100L));
        if (progress != lastProgress) {
            lastProgress = progress;
            emit ImportingLogFileProgress(progress);
        }
        QString line;
        if (!readNextLine(sourceFile, line)) {
            ok = false;
            break;
        }
        if (line.trimmed().isEmpty())
            continue;
        const QString code = columns(line, 10, 13).toUpper();
        if (code == QLatin1String("SOFT")) {
            if (columns(line, 1, 8).trimmed().isEmpty())
                continue;
            const float newTime = timeOf(line);
            if (breakTime >= 0.0f && newTime != breakTime && hasAdverts) {
                finishBreak();
                hasAdverts = false;
            }
            breakTime = newTime;
            stretchLength = -1.0f;
            windowStart = 0.0f;
        } else if (code == QLatin1String("TSON")) {
            windowStart = timeOf(line);
        } else if (code == QLatin1String("TSOF")) {
            stretchLength = timeOf(line) - windowStart;
        } else if (code == QLatin1String("SPOT") || code == QLatin1String("LINK")) {
            const QString cart = columns(line, 15, 22).trimmed();
            // An advert before any break has no time to stand at.
            if (breakTime < 0.0f) {
                WriteToErrorLog(QStringLiteral("Labelled log: ") + code + QLatin1Char(' ') + cart +
                                QStringLiteral(" before the first SOFT line skipped"));
                continue;
            }
            const HDItemPtr item = store ? store->GetItem(cart, 3) : nullptr;
            lines.append(AdvertLog_FN::MakeAdLogLineFromSeconds(
                breakTime, QString(), cart, item ? item->Title() : QString(), QString(),
                item ? item->Length() : 0.0f));
            hasAdverts = true;
        }
    }
    if (!ok) {
        bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"));
        return false;
    }
    if (!lines.isEmpty())
        finishBreak();

    // Breaks of equal times keep the order in which they came.
    std::stable_sort(breaks.begin(), breaks.end(),
                     [](const LabelledBreak& a, const LabelledBreak& b) {
                         return std::lrint(static_cast<double>(a.Time) * 1000.0) <
                                std::lrint(static_cast<double>(b.Time) * 1000.0);
                     });
    for (const LabelledBreak& labelled : std::as_const(breaks)) {
        QByteArray bytes;
        for (const QString& text : labelled.Lines)
            bytes += text.toLatin1() + kLineEnd;
        bytes += kLineEnd;
        if (destFile.write(bytes) != bytes.size()) {
            bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"));
            return false;
        }
    }
    return true;
}
