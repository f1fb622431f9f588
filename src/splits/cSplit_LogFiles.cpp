// The split's log files: names, the check for newer source logs, the copy into the local
// folder, the reconcile file and the error log.
#include "cSplit.h"

#include "UnwrittenLines.h"

#include "AdvertLog_FN.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FileStamp.h"
#include "FileWrite.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IPlayoutAudio.h"
#include "LogBreakReader.h"
#include "LogSourceCopy.h"
#include "LogTextLines.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "UnwrittenLines.h"
#include "bwGeneral.h"
#include "cSettings.h"
#include "cSplits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cmath>

#include <stdio.h>
#include <unistd.h>

namespace {

// A source log touched this recently is taken to be still in the writing.
constexpr qint64 kStillWritingMs = 2000;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
// The converted lines go to the local copy in blocks of about this size.
constexpr qsizetype kWriteBlockBytes = 64 * 1024;

int lastErrorNumber() {
    return errno != 0 ? errno : EIO;
}

// The date part of a log file name: yyyy/yy, mmmm/mmm/mm/m and dddd/ddd/dd/d in any case;
// any other character stands for itself.
QString formatLogDate(const QDate& date, const QString& pattern) {
    const QLocale names = QLocale::c();
    QString text;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar letter = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == letter)
            ++run;
        if (letter == QLatin1Char('y') && run >= 4) {
            text += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            run = 4;
        } else if (letter == QLatin1Char('y') && run >= 2) {
            text += QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'));
            run = 2;
        } else if (letter == QLatin1Char('m')) {
            run = std::min<qsizetype>(run, 4);
            text += run == 4 ? names.monthName(date.month())
                    : run == 3
                        ? names.monthName(date.month(), QLocale::ShortFormat)
                        : QString::number(date.month()).rightJustified(run, QLatin1Char('0'));
        } else if (letter == QLatin1Char('d')) {
            run = std::min<qsizetype>(run, 4);
            text += run == 4   ? names.dayName(date.dayOfWeek())
                    : run == 3 ? names.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                               : QString::number(date.day()).rightJustified(run, QLatin1Char('0'));
        } else {
            text += pattern.mid(i, run);
        }
        i += run;
    }
    return text;
}

// A folder as this computer reaches it joined with a file name; no folder gives no file, so
// that an unset folder never points at the top of the file system.
QString inFolder(const QString& localFolder, const QString& fileName) {
    if (localFolder.isEmpty())
        return QString();
    return QDir::cleanPath(localFolder + QLatin1Char('/') + fileName);
}

// Every folder setting of the split is reached through here: one written as a Windows path is
// mapped under the data root.
QString localFolder(const QString& setting) {
    if (setting.trimmed().isEmpty())
        return QString();
    return QDir::cleanPath(DataRoot::toLocalPath(setting));
}

// The first bytes of one open file written to another at its position, by the kernel where it
// can; false when fewer went across.
bool copyBytes(QFile& from, QFile& to, qint64 bytes) {
    if (!to.flush())
        return false;
    const qint64 start = to.pos();
    loff_t offset = 0;
    while (offset < bytes) {
        const ssize_t copied = ::copy_file_range(from.handle(), &offset, to.handle(), nullptr,
                                                 static_cast<size_t>(bytes - offset), 0);
        if (copied <= 0)
            break;
    }
    // Where the kernel cannot copy between the two (other file systems, an old kernel), the
    // rest goes through a buffer.
    if (offset < bytes) {
        if (!from.seek(offset) || !to.seek(start + offset))
            return false;
        QByteArray block;
        while (offset < bytes) {
            block = from.read(std::min<qint64>(kWriteBlockBytes, bytes - offset));
            if (block.isEmpty() || to.write(block) != block.size())
                return false;
            offset += block.size();
        }
    }
    return to.seek(start + bytes);
}

bool isBeingWritten(const FileStamp& source) {
    return std::llabs(Clock::now().toMSecsSinceEpoch() - source.ModifiedNs / 1'000'000) <
           kStillWritingMs;
}

// A line goes in whole or not at all, so that a full disk never glues two records together.
bool appendLine(const QString& fileName, const QString& line, QString* error = nullptr) {
    return FileWrite::appendWhole(fileName, line.toLatin1() + kLineEnd, error);
}

} // namespace

QString cSplit::LogFileNameOf(const QString& prefix, const QString& dateFormat,
                              const QString& suffix, const QString& extension, const QDate& date) {
    return prefix + formatLogDate(date, dateFormat) + suffix + QLatin1Char('.') + extension;
}

QString cSplit::GetLogFileName(std::int32_t logDate, bool reconciliation) const {
    return LogFileNameOf(m_logFilePrefix, m_logFileDateFormat, m_logFileSuffix,
                         reconciliation ? m_logFileRecExtension : m_logFileExtension,
                         SDDateTime{logDate, 0.0f}.date());
}

QString cSplit::LocalLogSourceFolder() const {
    return localFolder(m_logSourceDirectory);
}

QString cSplit::LocalLogDestinationFolder() const {
    return localFolder(m_logDestinationDirectory);
}

QString cSplit::GetSourceLogFileName(std::int32_t logDate, bool reconciliation) const {
    return inFolder(LocalLogSourceFolder(), GetLogFileName(logDate, reconciliation));
}

QString cSplit::GetDestLogFileName(std::int32_t logDate, bool reconciliation) const {
    return inFolder(LocalLogDestinationFolder(), GetLogFileName(logDate, reconciliation));
}

bool cSplit::CheckForUpdatedLogFile(bool importAndRead, bool updateDisplay) {
    if (PlayerCodes::IsPlaying(LogStatus()) || m_logCopyInProgress ||
        m_currentLogFileName.isEmpty())
        return false;
    const SDDateTime kept = m_currentBreakDate;
    const std::optional<SDDateTime> resumeFrom = m_owner.ResumeFrom();

    struct Pass {
        QString source;
        QString destination;
    };
    QList<Pass> passes{
        {inFolder(LocalLogSourceFolder(), IFileUtility::GetFileName(m_currentLogFileName)),
         m_currentLogFileName}};
    if (kept.Day > 0)
        passes.append(
            {GetSourceLogFileName(kept.Day + 1, false), GetDestLogFileName(kept.Day + 1, false)});

    bool result = false;
    for (qsizetype pass = 0; pass < passes.size(); ++pass) {
        const QString& source = passes[pass].source;
        const QString& destination = passes[pass].destination;
        if (IFileUtility::FileLength(source) <= 0)
            continue;
        const QDateTime destinationTime = QFileInfo(destination).lastModified();
        const QDateTime sourceTime = QFileInfo(source).lastModified();
        if (!sourceTime.isValid()) {
            WriteToErrorLog(QStringLiteral("[Code:E%1]Problem checking File Date/Time Stamp during "
                                           "CheckForNewLogFile")
                                .arg(lastErrorNumber()));
            continue;
        }
        if (destinationTime.isValid() && sourceTime <= destinationTime)
            continue;
        if (!CopyNewLogFile(source, destination))
            return result;
        if (pass > 0)
            continue;
        result = true;
        if (importAndRead && LoadLogFile()) {
            resumeAfterChange(resumeFrom, updateDisplay);
            m_owner.NotifyMasterBreaksChanged(m_splitNumber);
        }
    }
    return result;
}

bool cSplit::CopyNewLogFile(const QString& sourceFileName, const QString& destFileName) {
    debugLine(QStringLiteral("CopyNewLogFile:SourceFileName:") + sourceFileName.trimmed() +
              QLatin1Char(',') + destFileName);
    if (sourceFileName.isEmpty() || destFileName.isEmpty()) {
        debugLine(QStringLiteral("Exit as no Source/Destination supplied"));
        return false;
    }
    const std::optional<FileStamp> before = FileStamp::Of(sourceFileName);
    const qint64 length = before && before->Type == FileStamp::Kind::File ? before->Size : -1;
    debugLine(QStringLiteral("Source file length:") + QString::number(length));
    if (length <= 0)
        return false;

    m_logCopyInProgress = true;
    emit ImportingLogFileStart();
    bool failed = true;
    QString tempName;
    WriterFiles::Held tempHeld; // held until it is renamed or removed: no clear-up takes it
    LogSourceCopy made;
    KeptBreaks read{destFileName,    {}, m_currentBreakDate.Day, m_logTXChainCode,
                    m_audioHDOffset, {}};
    bool readWhileCopied = false;

    debugLine(QStringLiteral("Open SourceFile"));
    QFile source(sourceFileName);
    if (isBeingWritten(*before)) {
        debugLine(QStringLiteral("Failed:Locked for Writing"));
    } else if (!source.open(QIODevice::ReadOnly)) {
        debugLine(QStringLiteral("Failed: Error- ") + source.errorString());
        MessageBox::show(QStringLiteral("There was a problem opening the log file to store "
                                        "locally\nThe error was: ") +
                             source.errorString(),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Information);
    } else {
        debugLine(QStringLiteral("OK"));
        debugLine(QStringLiteral("Open DestFile"));
        bwGeneral::HeldTempFile heldTemp = bwGeneral::CreateTempFile(
            IFileUtility::GetFolderPart(destFileName), QStringLiteral("TMP"));
        tempName = heldTemp.Name;
        tempHeld = std::move(heldTemp.Held);
        QFile temp(tempName);
        if (tempName.isEmpty() || !temp.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            MessageBox::show(QStringLiteral("There was a problem opening the local temp file to "
                                            "copy into ('") +
                                 tempName + QStringLiteral("')\nThe error was: ") +
                                 temp.errorString(),
                             MessageBox::Buttons::Ok, MessageBox::Icon::Information);
        } else {
            // The split's own copy of its day is read into breaks as it is written.
            std::optional<LogBreakReader> reader;
            if (destFileName == m_currentLogFileName)
                reader.emplace(m_logTXChainCode, m_currentBreakDate.Day, m_audioHDOffset,
                               read.Breaks);
            failed = !copySource(source, temp, *before, made, reader ? &*reader : nullptr);
            readWhileCopied = reader && reader->Finished();
            debugLine(QStringLiteral("Close SourceFile"));
            source.close();
            debugLine(QStringLiteral("Close DestFile"));
            temp.close();
            failed = failed || temp.error() != QFileDevice::NoError;
            // Still growing or rewritten while we read it: try again at the next check.
            if (!failed && !before->IsUnchangedAt(sourceFileName)) {
                debugLine(QStringLiteral("Failed:Locked for Writing"));
                failed = true;
            }
        }
    }

    if (failed) {
        if (!tempName.isEmpty())
            QFile::remove(tempName);
    } else {
        // Renaming over the old copy replaces it in one step; when that fails the old copy stays.
        if (::rename(QFile::encodeName(tempName).constData(),
                     QFile::encodeName(destFileName).constData()) != 0) {
            const int error = lastErrorNumber();
            QFile::remove(tempName);
            WriteToErrorLog(QStringLiteral("[Code:E%1]Problem putting the new local copy in place "
                                           "during CopyNewLogFile (%2)")
                                .arg(error)
                                .arg(destFileName));
            failed = true;
        } else if (const std::optional<FileStamp> copy = FileStamp::Of(destFileName)) {
            made.Converted = destFileName;
            made.ConvertedFile = *copy;
            m_owner.ShareLogSource(made);
            if (readWhileCopied) {
                read.File = *copy;
                m_keptBreaks = std::move(read);
            }
        }
    }
    m_logCopyInProgress = false;
    emit ImportingLogFileFinish();
    return !failed;
}

// The source converted into the destination, or the converted lines of a split that copied the
// same source during this check taken from its local copy; a labelled section is imported after
// them. made tells what was converted, for the splits that follow.
bool cSplit::copySource(QFile& source, QFile& destination, const FileStamp& sourceFile,
                        LogSourceCopy& made, LogBreakReader* reader) {
    const LogSourceCopy* shared = m_owner.SharedLogSource(source.fileName(), sourceFile);
    QFile converted(shared ? shared->Converted : QString());
    if (shared && shared->ConvertedFile.IsUnchangedAt(converted.fileName()) &&
        converted.open(QIODevice::ReadOnly)) {
        made = *shared;
        if (!copyBytes(converted, destination, made.ConvertedBytes)) {
            bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"),
                                   lastErrorNumber());
            return false;
        }
        for (const int progress : std::as_const(made.Progress))
            emit ImportingLogFileProgress(progress);
    } else {
        made = LogSourceCopy();
        made.Path = source.fileName();
        made.Source = sourceFile;
        if (!convertLines(source, destination, made, reader)) {
            bwGeneral::ReportError(QStringLiteral("writing to the local log file \n"),
                                   lastErrorNumber());
            return false;
        }
    }
    // The rest of the file is a labelled section, with breaks of its own.
    return made.LabelledFrom < 0 ||
           (source.seek(made.LabelledFrom) &&
            ImportLabelledLogFile(source, destination, sourceFile.Size,
                                  made.Progress.isEmpty() ? -1 : made.Progress.back()));
}

// Every line in the current layout, blank lines dropped, one empty line wherever the time
// changes; a labelled section's first line ends them. Read and written in blocks, so that a log
// of any size takes no more memory than a block. Progress is raised as its percentage changes.
// The reader is given each line as it stands in the copy, and finished when no labelled section
// follows.
bool cSplit::convertLines(QFile& source, QIODevice& destination, LogSourceCopy& made,
                          LogBreakReader* reader) {
    QByteArray converted;
    converted.reserve(kWriteBlockBytes + kWriteBlockBytes / 4);
    const auto writeConverted = [&] {
        if (destination.write(converted) != converted.size())
            return false;
        made.ConvertedBytes += converted.size();
        converted.resize(0);
        return true;
    };
    float previousTime = -1.0f;
    LogTextLines lines(source);
    LogBreakReader::NormalisedLine store;
    while (!lines.AtEnd()) {
        const auto progress =
            static_cast<int>(std::clamp(std::lround(static_cast<double>(lines.Position()) * 100.0 /
                                                    static_cast<double>(made.Source.Size)),
                                        0L, 100L));
        if (made.Progress.isEmpty() || made.Progress.back() != progress) {
            made.Progress.append(progress);
            emit ImportingLogFileProgress(progress);
        }
        const QStringView line = lines.Next();
        if (isLabelledSectionStart(line)) {
            made.LabelledFrom = std::min(lines.Position(), made.Source.Size);
            break;
        }
        if (line.trimmed().isEmpty())
            continue;
        // Normalised once; the time is read as the field readers read it.
        const QStringView current = AdvertLog_FN::Normalised(line, store.once);
        const float time =
            AdvertLog_FN::Current::Time(AdvertLog_FN::Normalised(current, store.twice));
        if (previousTime >= 0.0f && time != previousTime)
            converted += kLineEnd;
        previousTime = time;
        // A line in the current layout goes across as it was read.
        const qint64 position = made.ConvertedBytes + converted.size() + 1;
        const qsizetype start = converted.size();
        if (current.data() == line.data() && !lines.Bytes().isNull())
            converted += lines.Bytes();
        else
            converted += current.toLatin1();
        if (reader)
            reader->Line(current, QByteArrayView(converted).sliced(start), position);
        converted += kLineEnd;
        if (converted.size() >= kWriteBlockBytes && !writeConverted())
            return false;
    }
    if (lines.Failed() || !writeConverted())
        return false;
    if (reader && made.LabelledFrom < 0)
        reader->Finish();
    return true;
}

QString cSplit::GetReconcileFileName(std::int32_t logDate) const {
    return m_owner.Settings().LogFilesRecInDestDirectory() != 0
               ? GetDestLogFileName(logDate, true)
               : GetSourceLogFileName(logDate, true);
}

bool cSplit::AppendToReconcile(const PlayLogEntryPtr& playLog) {
    const HDItemPtr item = playLog ? playLog->HDItem() : nullptr;
    if (!item)
        return false;
    const cSettings& settings = m_owner.Settings();
    if (!settings.LogFilesRecAudioStartRef().isEmpty()) {
        const IPlayoutAudio* store = m_owner.Engine().PlayoutAudio;
        if (!store || !store->IsCartInRange(item->Reference(), settings.LogFilesRecAudioStartRef(),
                                            settings.LogFilesRecAudioEndRef()))
            return false;
    }
    const QString fileName = GetReconcileFileName(IDateTimeUtility::NowSD().Day);
    if (fileName.isEmpty())
        return false;
    // The error log's lines that the disk refused before go in first, in their order.
    writeWaitingErrorLogLines();
    const std::optional<QString> record = AdvertLog_FN::MakeAdLogLineFromSeconds(
        playLog->StartDateTime().Seconds, m_logTXChainCode, item->Reference(), playLog->Title(),
        playLog->ScheduleReference(), playLog->SecondsPlayed());
    if (!record) {
        // A record that named another cart would be worse than none: the play is kept whole
        // in the error log, and the status bar tells of it.
        const QString problem =
            QStringLiteral("cart %1 cannot be recorded: %2")
                .arg(item->Reference(), AdvertLog_FN::CartRefusal(item->Reference()));
        writeToErrorLog(
            QStringLiteral("Problem writing the reconcile record (") + problem +
                QStringLiteral("): ") +
                QStringList{IDateTimeUtility::SecondsToText(playLog->StartDateTime().Seconds,
                                                            IDateTimeUtility::fmtTimeOfDay),
                            m_logTXChainCode, item->Reference(), playLog->Title(),
                            QString::number(playLog->SecondsPlayed()), playLog->ScheduleReference()}
                    .join(QLatin1Char('|')),
            true);
        m_owner.SetRecordProblem(m_splitNumber, problem);
        return false;
    }
    QString error;
    if (!appendLine(fileName, *record, &error)) {
        // The record is kept where it can be found, and the status bar tells of it.
        writeToErrorLog(QStringLiteral("Problem writing the reconcile record (") + error +
                            QStringLiteral("): ") + *record,
                        true);
        m_owner.SetRecordProblem(m_splitNumber, error);
        return false;
    }
    m_owner.SetRecordProblem(m_splitNumber, QString());
    return true;
}

QString cSplit::errorLogFileName() const {
    const QString reconcile = GetReconcileFileName(IDateTimeUtility::NowSD().Day);
    if (reconcile.isEmpty())
        return QString();
    const QString name = IFileUtility::GetFileName(reconcile);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return IFileUtility::GetFolderPart(reconcile) + QLatin1Char('/') +
           (dot < 0 ? name : name.left(dot)) + QStringLiteral(".ERR");
}

void cSplit::WriteToErrorLog(const QString& errorDesc) {
    writeToErrorLog(errorDesc, false);
}

void cSplit::writeToErrorLog(const QString& errorDesc, bool record) {
    debugLine(QStringLiteral("AppendToErrorLog:") + errorDesc);
    const QString errorLog = errorLogFileName();
    if (errorLog.isEmpty())
        return;
    const qsizetype keptAside = m_errorLogBacklog.KeptAside();
    if (!m_errorLogBacklog.Append(errorLog, errorDesc, record))
        debugLine(m_errorLogBacklog.KeptAside() > keptAside
                      ? QStringLiteral("AppendToErrorLog: too many lines wait for ") + errorLog +
                            QStringLiteral("; they went to ") + UnwrittenLines::PlaceFor(errorLog)
                      : QStringLiteral("AppendToErrorLog: cannot write ") + errorLog +
                            QStringLiteral(", the line waits"));
    m_owner.SetWaitingErrorLogLines(m_splitNumber, m_errorLogBacklog.Waiting());
}

void cSplit::writeWaitingErrorLogLines() {
    if (m_errorLogBacklog.Waiting() == 0)
        return;
    m_errorLogBacklog.WriteWaiting();
    m_owner.SetWaitingErrorLogLines(m_splitNumber, m_errorLogBacklog.Waiting());
}
