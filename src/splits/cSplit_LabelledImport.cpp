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

// Every log line, and the empty line that closes each break, ends with CR LF.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// Columns counted from 1.
QString columns(const QString& line, int first, int last) {
    // Both column numbers are inclusive: columns(line, 10, 13) takes mid(9, 4). A line shorter
    // than the range gives a shorter or empty string.
    return line.mid(first - 1, last - first + 1);
}

bool endsField(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('|');
}

// Columns 15-22 without their blanks. A cart that runs on past column 22 (up to a blank or a
// "|") is taken whole, so that it is refused rather than read as another cart.
QString cartOf(const QString& line) {
    qsizetype end = 22;
    // The scan runs on only when column 22 itself is not a blank or "|". For example, a
    // ten-character cart in columns 15-24 moves end to 24, so append gets the whole cart and
    // refuses it.
    if (line.size() > end && !endsField(line.at(end - 1)))
        while (end < line.size() && !endsField(line.at(end)))
            ++end;
    return columns(line, 15, int(end)).trimmed();
}

float timeOf(const QString& line) {
    return static_cast<float>(IGeneralUtility::TextToSeconds(columns(line, 1, 8).trimmed(), 2));
}

// One break's finished log lines, kept with its time so that breaks can be sorted before they are
// written.
struct LabelledBreak {
    float Time = -1.0f;
    QStringList Lines;
};

} // namespace

bool cSplit::isLabelledSectionStart(QStringView line) {
    // The size check keeps sliced(9, 10), which covers columns 10-19, inside the line.
    return line.size() >= 19 && line.sliced(9, 10) == QLatin1String("LABL START");
}

bool cSplit::ImportLabelledLogFile(QIODevice& sourceFile, QIODevice& destFile, qint64 length,
                                   int lastProgress) {
    // breakTime stays negative until the first SOFT line with a time. A negative stretchLength
    // means no TSOF has been seen since the last SOFT.
    float breakTime = -1.0f;
    float stretchLength = -1.0f;
    float windowStart = 0.0f;
    bool hasAdverts = false;
    QStringList lines;
    QList<LabelledBreak> breaks;
    // Without a store, carts still go in, with an empty title and length 0.
    const IPlayoutAudio* const store = m_owner.Engine().PlayoutAudio;

    // A cart no line holds is left out and said, never cut to another cart.
    const auto append = [&](const QString& code, const QString& cart, const QString& title,
                            float length) {
        const std::optional<QString> line = AdvertLog_FN::MakeAdLogLineFromSeconds(
            breakTime, QString(), cart, title, QString(), length);
        if (line)
            lines.append(*line);
        else
            WriteToErrorLog(QStringLiteral("Labelled log: ") + code + QLatin1Char(' ') + cart +
                            QStringLiteral(" skipped: ") + AdvertLog_FN::CartRefusal(cart));
        // The result lets the caller mark the break as holding adverts only when a line was
        // actually added.
        return line.has_value();
    };
    const auto finishBreak = [&] {
        // The time-stretch line goes last in the break, after its adverts, at the break's time.
        if (stretchLength > 0.0f)
            append(QStringLiteral("TSOF"), AdvertLog_FN::kTimeStretch,
                   QStringLiteral("<< Time Stretch to ") +
                       IDateTimeUtility::SecondsToText(stretchLength, IDateTimeUtility::fmtHMS) +
                       QStringLiteral(" >>"),
                   stretchLength);
        breaks.append({breakTime, lines});
        lines.clear();
    };

    bool ok = true;
    while (ok && !sourceFile.atEnd()) {
        // The position is taken as a percentage of length, and max(length, 1) keeps a zero length
        // from dividing by zero. For example, pos 512 of 1024 gives 50. Starting from the caller's
        // lastProgress keeps an unchanged percentage from being raised again.
        const auto progress =
            static_cast<int>(std::clamp(std::lround(static_cast<double>(sourceFile.pos()) * 100.0 /
                                                    std::max<qint64>(length, 1)),
                                        0L, 100L));
        if (progress != lastProgress) {
            lastProgress = progress;
            emit ImportingLogFileProgress(progress);
        }
        QString line;
        // A failed read ends the import and is reported like a failed write.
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
            // A new time closes the open break only if an advert went into it. Otherwise lines is
            // still empty and the break is simply replaced. A SOFT at the same time keeps the
            // break open but drops its stretch window.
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
            // Without a TSON since the SOFT, windowStart is 0 and the length is the TSOF time
            // itself. For example, TSON at 100 s and TSOF at 250 s gives 150.
            stretchLength = timeOf(line) - windowStart;
        } else if (code == QLatin1String("SPOT") || code == QLatin1String("LINK")) {
            const QString cart = cartOf(line);
            // An advert before any break has no time to stand at.
            if (breakTime < 0.0f) {
                WriteToErrorLog(QStringLiteral("Labelled log: ") + code + QLatin1Char(' ') + cart +
                                QStringLiteral(" before the first SOFT line skipped"));
                continue;
            }
            const HDItemPtr item = store ? store->GetItem(cart, 3) : nullptr;
            if (append(code, cart, item ? item->Title() : QString(), item ? item->Length() : 0.0f))
                hasAdverts = true;
        }
    }
    if (!ok) {
        bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"));
        return false;
    }
    // A trailing break is written only when it holds lines, so a stretch window with no adverts
    // adds nothing.
    if (!lines.isEmpty())
        finishBreak();

    // Breaks of equal times keep the order in which they came.
    std::stable_sort(breaks.begin(), breaks.end(),
                     [](const LabelledBreak& a, const LabelledBreak& b) {
                         // Times are compared in whole milliseconds, so 60.0004 and 60.0 both give
                         // 60000 and keep their order.
                         return std::lrint(static_cast<double>(a.Time) * 1000.0) <
                                std::lrint(static_cast<double>(b.Time) * 1000.0);
                     });
    for (const LabelledBreak& labelled : std::as_const(breaks)) {
        QByteArray bytes;
        for (const QString& text : labelled.Lines)
            bytes += text.toLatin1() + kLineEnd;
        // The empty line after each break matches the blank line convertLines puts wherever the
        // time changes.
        bytes += kLineEnd;
        // A short write fails the whole import.
        if (destFile.write(bytes) != bytes.size()) {
            bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"));
            return false;
        }
    }
    return true;
}
