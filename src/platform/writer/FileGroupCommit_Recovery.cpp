// Finishing or undoing, at a later start, a group whose save was stopped.
#include "FileGroupCommit.h"

#include "FileStamp.h"
#include "FileWrite.h"
#include "LogSink.h"
#include "StoppedSaveNotice.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

QString quotedTargetsOf(const FileGroupRecord& record) {
    QStringList targets;
    for (const QString& target : record.targets())
        targets.append(QLatin1Char('\'') + target + QLatin1Char('\''));
    return targets.join(QStringLiteral(", "));
}

void removeRecord(const QString& path) {
    ::unlink(FileWrite::systemName(path).constData());
}

// The primary record names the save (the record at path where none can be read from it).
void leave(const QString& path, const QString& primary, const QStringList& files,
           const QString& why) {
    LogSink::Write(QStringLiteral("The record '%1' of a stopped save is left as it is, and nothing "
                                  "it names is touched: %2")
                       .arg(path, why));
    StoppedSaveNotice::say(primary, files, why);
}

// Every folder holds a copy of the record: only the writer, which writes into each of them,
// leaves those.
QString unbackedCopy(const FileGroupRecord& record, const FileGroupRecord& placed) {
    for (const FileGroupRecord::Copy& copy : placed.copies) {
        const std::optional<FileGroupRecord> copied = FileGroupRecord::read(copy.path).record;
        if (!copied || copied->text() != record.text())
            return QStringLiteral("its copy '%1' is missing or differs").arg(copy.path);
    }
    return QString();
}

// Whether the file held is the one at the path, however the path is spelt.
bool isHeldAt(const WriterFiles::Held& held, const QString& path) {
    const std::optional<FileStamp> open = FileStamp::OfOpen(held.fd());
    const std::optional<FileStamp> there = FileStamp::Of(path, FileStamp::Links::NotFollowed);
    return open && there && open->IsSameEntry(*there);
}

// For a copy of a record at path: takes the group's primary record (where its folder stands
// now) when its writer is gone and it says what the copy says. False when the group is not to
// be recovered from here now: its writer still runs, it finished (the copy is then removed), or
// the copy is left for a reason that the debug log gives.
bool takePrimaryOf(const FileGroupRecord& copy, const QString& primaryNow, const QString& path,
                   WriterFiles::Held& primary) {
    switch (WriterFiles::take(primaryNow, primary)) {
    case WriterFiles::Use::InUse:
    case WriterFiles::Use::Unknown:
        return false;
    case WriterFiles::Use::Left:
        break;
    case WriterFiles::Use::Gone:
        // The group finished, or never began to replace a file: this copy is all it left here;
        // the files it kept in this folder go with the folder's other leftovers.
        removeRecord(path);
        return false;
    }
    const FileGroupReading begun = FileGroupRecord::read(primaryNow);
    if (!begun.record && begun.refusal.isEmpty()) {
        removeRecord(path); // the primary was cut short: no file was touched
        return false;
    }
    if (!begun.record || begun.record->text() != copy.text()) {
        leave(path, copy.primary, copy.targets(),
              QStringLiteral("its primary '%1' differs").arg(primaryNow));
        return false;
    }
    return true;
}

} // namespace

void FileGroupCommit::finishFromRecord() {
    for (const File& file : m_record.files) {
        if (stateOf(file) == State::Changed) {
            const QString why =
                QStringLiteral("'%1' is not what the save left there").arg(file.target);
            LogSink::Write(QStringLiteral("A save of %1 that was stopped is left as it is, with "
                                          "its record: %2")
                               .arg(quotedTargetsOf(m_record), why));
            StoppedSaveNotice::say(m_record.primary, m_record.targets(), why);
            return;
        }
    }
    const bool begunToPutBack =
        std::any_of(m_record.files.cbegin(), m_record.files.cend(),
                    [this](const File& file) { return stateOf(file) == State::PutBack; });
    QString error;
    if (begunToPutBack || !putInPlace(error))
        putBack(error);
    const Whole now = whole();
    if (now == Whole::Neither) {
        LogSink::Write(QStringLiteral("A save of %1 that was stopped could not be finished, and "
                                      "its record stays for the next try: %2")
                           .arg(quotedTargetsOf(m_record), error));
        StoppedSaveNotice::say(m_record.primary, m_record.targets(), error);
        return;
    }
    if (now == Whole::New)
        removeDropped();
    finish();
    StoppedSaveNotice::finished(m_record.primary);
    LogSink::Write(
        QStringLiteral("A save of %1 that was stopped was %2")
            .arg(quotedTargetsOf(m_record),
                 now == Whole::New
                     ? QStringLiteral("finished")
                     : QStringLiteral("undone") +
                           (error.isEmpty() ? QString() : QStringLiteral(": ") + error)));
}

void FileGroupCommit::recover(const QString& path, const FileGroupRecord::FolderLocator& owned) {
    WriterFiles::Held found;
    if (WriterFiles::take(path, found) != WriterFiles::Use::Left)
        return; // its writer still runs, or someone else finished it
    FileGroupReading reading = FileGroupRecord::read(path);
    if (!reading.record) {
        // Cut short while it was written, before any file of its group was touched.
        if (reading.refusal.isEmpty())
            removeRecord(path);
        else
            leave(path, path, reading.targets, reading.refusal);
        return;
    }
    // Every folder of the group where it stands now; while one is away (a share not mounted
    // yet) it may come back with its copy and its files: the group waits for it whole.
    QString away;
    std::optional<FileGroupRecord> placed = reading.record->placed(owned, away);
    if (!placed) {
        leave(path, reading.record->primary, reading.record->targets(), away);
        return;
    }
    WriterFiles::Held primary;
    if (isHeldAt(found, placed->primary))
        primary = std::move(found);
    else if (!takePrimaryOf(*reading.record, placed->primary, path, primary))
        return;
    if (const QString why = unbackedCopy(*reading.record, *placed); !why.isEmpty()) {
        leave(placed->primary, placed->primary, placed->targets(), why);
        return;
    }
    FileGroupCommit(std::move(*placed), std::move(primary)).finishFromRecord();
}
