// Finishing or undoing, at a later start, a group whose save was stopped.
#include "FileGroupCommit.h"

#include "FileWrite.h"
#include "LogSink.h"

#include <unistd.h>

namespace {

QString targetsOf(const FileGroupRecord& record) {
    QStringList targets;
    for (const FileGroupRecord::File& file : record.files)
        targets.append(QLatin1Char('\'') + file.target + QLatin1Char('\''));
    return targets.join(QStringLiteral(", "));
}

void removeRecord(const QString& path) {
    ::unlink(FileWrite::systemName(path).constData());
}

void leave(const QString& path, const QString& why) {
    LogSink::Write(QStringLiteral("The record '%1' of a stopped save is left as it is, and nothing "
                                  "it names is touched: %2")
                       .arg(path, why));
}

// Every folder holds a copy of the record: only the writer, which writes into each of them,
// leaves those.
QString unbackedFolder(const FileGroupRecord& record, const FileGroupCommit::OwnedFolder& owned) {
    for (const QString& folder : record.folders()) {
        if (!owned(folder))
            return QStringLiteral("'%1' is not one of the program's folders").arg(folder);
    }
    for (const QString& copy : record.copies) {
        const std::optional<FileGroupRecord> copied = FileGroupRecord::read(copy).record;
        if (!copied || copied->text() != record.text())
            return QStringLiteral("its copy '%1' is missing or differs").arg(copy);
    }
    return QString();
}

} // namespace

void FileGroupCommit::finishFromRecord() {
    for (const File& file : m_record.files) {
        if (stateOf(file) == State::Changed) {
            LogSink::Write(
                QStringLiteral("A save of %1 that was stopped is left as it is, with its "
                               "record: '%2' is not what the save left there")
                    .arg(targetsOf(m_record), file.target));
            return;
        }
    }
    const bool begunToPutBack =
        std::any_of(m_record.files.cbegin(), m_record.files.cend(),
                    [](const File& file) { return stateOf(file) == State::PutBack; });
    QString error;
    if (begunToPutBack || !putInPlace(error))
        putBack(error);
    const Whole now = whole();
    if (now == Whole::Neither) {
        LogSink::Write(QStringLiteral("A save of %1 that was stopped could not be finished, and "
                                      "its record stays for the next try: %2")
                           .arg(targetsOf(m_record), error));
        return;
    }
    finish();
    LogSink::Write(
        QStringLiteral("A save of %1 that was stopped was %2")
            .arg(targetsOf(m_record),
                 now == Whole::New
                     ? QStringLiteral("finished")
                     : QStringLiteral("undone") +
                           (error.isEmpty() ? QString() : QStringLiteral(": ") + error)));
}

void FileGroupCommit::recover(const QString& path, const OwnedFolder& owned) {
    WriterFiles::Held found;
    if (WriterFiles::take(path, found) != WriterFiles::Use::Left)
        return; // its writer still runs, or someone else finished it
    FileGroupReading reading = FileGroupRecord::read(path);
    if (!reading.record) {
        // Cut short while it was written, before any file of its group was touched.
        if (reading.refusal.isEmpty())
            removeRecord(path);
        else
            leave(path, reading.refusal);
        return;
    }
    WriterFiles::Held primary;
    if (reading.record->primary == path) {
        primary = std::move(found);
    } else {
        switch (WriterFiles::take(reading.record->primary, primary)) {
        case WriterFiles::Use::InUse:
        case WriterFiles::Use::Unknown:
            return;
        case WriterFiles::Use::Left:
            break;
        case WriterFiles::Use::Gone:
            // The group finished, or never began to replace a file: this copy is all it left
            // here; the files it kept in this folder go with the folder's other leftovers.
            removeRecord(path);
            return;
        }
        const FileGroupReading begun = FileGroupRecord::read(reading.record->primary);
        if (!begun.record && begun.refusal.isEmpty()) {
            removeRecord(path); // the primary was cut short: no file was touched
            return;
        }
        if (!begun.record || begun.record->text() != reading.record->text()) {
            leave(path, QStringLiteral("its primary '%1' differs").arg(reading.record->primary));
            return;
        }
    }
    if (const QString why = unbackedFolder(*reading.record, owned); !why.isEmpty()) {
        leave(reading.record->primary, why);
        return;
    }
    FileGroupCommit(std::move(*reading.record), std::move(primary)).finishFromRecord();
}
