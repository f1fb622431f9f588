/*
 * Appends lines to a per-computer, per-day text file under the data folder, through one LogFile
 * object shared by every call in the process. TodaysFileName keeps the path and rebuilds it only
 * when the local day or the data folder changes. AppendLine makes each entry end in exactly one CR
 * LF and hands its UTF-8 bytes to the shared LogFile, which Flush asks to retry what it holds.
 */
#include "CommunicationLog_FN.h"

#include "DataRoot.h"
#include "ISystemInfo.h"
#include "LocalClock.h"
#include "LogFile.h"

namespace CommunicationLog_FN {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

LogFile& logFile() {
    static LogFile file;
    return file;
}

// The file of the day, worked out again only when the day or the folder changes.
struct TodaysFile {
    QString dataFolder;
    qint64 day = 0;
    QString path;
};

} // namespace

QString TodaysFileName(const QString& dataFolder) {
    static TodaysFile today;
    const qint64 localMs = LocalClock::nowMs();
    const qint64 day = LocalClock::floorDivide(localMs, LocalClock::kMsPerDay);
    if (today.path.isEmpty() || day != today.day || dataFolder != today.dataFolder) {
        today.path =
            LogFileName(dataFolder, LocalClock::dateOf(localMs), ISystemInfo::ComputerName());
        today.day = day;
        today.dataFolder = dataFolder;
    }
    return today.path;
}

QString LogFileName(const QString& dataFolder, const QDate& date, const QString& computerName) {
    QString folder = DataRoot::toLocalPath(dataFolder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Tavrin Network/") +
           date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('-') + computerName +
           QStringLiteral(".log");
}

bool AppendLine(const QString& fileName, const QString& text) {
    QString line = text;
    // Dropping one trailing CR LF first keeps an entry that already ends in one from adding a
    // blank line.
    if (line.endsWith(kLineEnd))
        line.chop(kLineEnd.size());
    line += kLineEnd;
    return logFile().Append(fileName, line.toUtf8());
}

void Flush() {
    logFile().Flush();
}

} // namespace CommunicationLog_FN
