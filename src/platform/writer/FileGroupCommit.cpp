#include "FileGroupCommit.h"

#include "FileWrite.h"
#include "LogSink.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using File = FileGroupRecord::File;

FileGroupCommit::StepHook& stepHook() {
    static FileGroupCommit::StepHook hook;
    return hook;
}

void reportStep(const QString& what) {
    if (const FileGroupCommit::StepHook& hook = stepHook())
        hook(what);
}

bool present(const QString& path) {
    struct stat status {};
    return ::lstat(FileWrite::systemName(path).constData(), &status) == 0;
}

void removeFile(const QString& path) {
    ::unlink(FileWrite::systemName(path).constData());
}

// Where a file of the group stands, read off which of its names are still there: its new
// content leaves its own name only by taking the file's place, and its kept old content (or,
// for a file new to the group, the file itself) only by being put back.
enum class State { Waiting, Replaced, PutBack };

State stateOf(const File& file) {
    if (present(file.written))
        return State::Waiting;
    return present(file.kept.isEmpty() ? file.target : file.kept) ? State::Replaced
                                                                  : State::PutBack;
}

QString targetsOf(const FileGroupRecord& record) {
    QStringList targets;
    for (const File& file : record.files)
        targets.append(QLatin1Char('\'') + file.target + QLatin1Char('\''));
    return targets.join(QStringLiteral(", "));
}

} // namespace

void FileGroupCommit::setStepHook(StepHook hook) {
    stepHook() = std::move(hook);
}

FileGroupCommit::FileGroupCommit(std::vector<File> files) {
    m_record.files = std::move(files);
    for (File& file : m_record.files) {
        if (QFileInfo(file.target).isFile())
            file.kept = WriterFiles::besideName(file.target, WriterFiles::Kind::Old);
    }
    m_record.primary = WriterFiles::recordName(QFileInfo(m_record.files.front().target).path());
    for (const QString& folder : m_record.otherFolders())
        m_record.copies.append(WriterFiles::recordName(folder));
}

FileGroupCommit::FileGroupCommit(FileGroupRecord record, WriterFiles::Held primary)
    : m_record(std::move(record)) {
    m_records.push_back(std::move(primary));
}

bool FileGroupCommit::commit(QString& error) {
    reportStep(QStringLiteral("before the record"));
    // The copies first: once the primary is there, every folder of the group knows its files.
    for (const QString& copy : m_record.copies) {
        if (!writeRecord(copy, error)) {
            finish();
            return false;
        }
    }
    if (!writeRecord(m_record.primary, error)) {
        finish();
        return false;
    }
    if (keepOldContents(error) && putInPlace(error)) {
        finish();
        return true;
    }
    QString notBack;
    if (!putBack(notBack)) {
        error += QStringLiteral("; ") + notBack +
                 QStringLiteral(", and the next start puts the group back from its record");
        m_records.clear();
        return false;
    }
    finish();
    return false;
}

bool FileGroupCommit::writeRecord(const QString& path, QString& error) {
    QString made;
    int number = 0;
    WriterFiles::Held record =
        WriterFiles::create([&path] { return path; }, O_WRONLY, 0666, made, number);
    if (record.isHeld()) {
        m_records.push_back(std::move(record));
        FileWrite::writeAll(m_records.back().fd(), m_record.text(), &number);
        if (number == 0 && ::fsync(m_records.back().fd()) != 0 && errno != EINVAL)
            number = errno;
        FileWrite::syncFolder(QFileInfo(path).path());
    }
    if (number != 0) {
        error = QStringLiteral("Cannot write the record of the save beside '%1': %2")
                    .arg(m_record.files.front().target, FileWrite::errorText(number));
        return false;
    }
    reportStep(QStringLiteral("record written in ") + QFileInfo(path).path());
    return true;
}

bool FileGroupCommit::keepOldContents(QString& error) {
    for (const File& file : m_record.files) {
        if (file.kept.isEmpty())
            continue;
        int number = ::link(FileWrite::systemName(file.target).constData(),
                            FileWrite::systemName(file.kept).constData())
                         ? errno
                         : 0;
        // A file system without hard links (FAT, many network shares): a copy keeps it instead.
        if (number != 0 && number != EEXIST)
            number = FileWrite::copyWhole(file.target, file.kept);
        if (number != 0) {
            error = QStringLiteral("Cannot keep '%1' aside: %2")
                        .arg(file.target, FileWrite::errorText(number));
            return false;
        }
        reportStep(QStringLiteral("kept ") + file.target);
    }
    return true;
}

bool FileGroupCommit::putInPlace(QString& error) {
    for (const File& file : m_record.files) {
        if (stateOf(file) != State::Waiting)
            continue;
        if (::rename(FileWrite::systemName(file.written).constData(),
                     FileWrite::systemName(file.target).constData())) {
            error = QStringLiteral("Cannot replace '%1': %2")
                        .arg(file.target, FileWrite::errorText(errno));
            return false;
        }
        reportStep(QStringLiteral("replaced ") + file.target);
    }
    return true;
}

bool FileGroupCommit::putBack(QString& error) {
    bool whole = true;
    for (const File& file : m_record.files) {
        if (stateOf(file) != State::Replaced)
            continue;
        const QByteArray target = FileWrite::systemName(file.target);
        const bool back =
            file.kept.isEmpty()
                ? ::unlink(target.constData()) == 0
                : ::rename(FileWrite::systemName(file.kept).constData(), target.constData()) == 0;
        if (!back) {
            error = QStringLiteral("'%1' could not be put back: %2")
                        .arg(file.target, FileWrite::errorText(errno));
            whole = false;
            continue;
        }
        reportStep(QStringLiteral("put back ") + file.target);
    }
    return whole;
}

// The record goes first: without it, what the group left beside its files is nobody's.
void FileGroupCommit::finish() {
    removeFile(m_record.primary);
    reportStep(QStringLiteral("record removed"));
    for (const QString& copy : m_record.copies)
        removeFile(copy);
    for (const File& file : m_record.files) {
        if (!file.kept.isEmpty())
            removeFile(file.kept);
        removeFile(file.written);
    }
    m_records.clear();
}

void FileGroupCommit::finishFromRecord() {
    bool begunToPutBack = false;
    bool waiting = false;
    for (const File& file : m_record.files) {
        const State state = stateOf(file);
        begunToPutBack = begunToPutBack || state == State::PutBack;
        waiting = waiting || state == State::Waiting;
    }
    QString error;
    const bool replaced = !begunToPutBack && (!waiting || putInPlace(error));
    if (!replaced && !putBack(error)) {
        LogSink::Write(QStringLiteral("A save of %1 that was stopped could not be finished, and "
                                      "its record stays for the next try: %2")
                           .arg(targetsOf(m_record), error));
        return;
    }
    finish();
    LogSink::Write(QStringLiteral("A save of %1 that was stopped was %2")
                       .arg(targetsOf(m_record),
                            replaced ? QStringLiteral("finished") : QStringLiteral("undone")));
}

void FileGroupCommit::recover(const QString& path) {
    WriterFiles::Held found;
    if (WriterFiles::take(path, found) != WriterFiles::Use::Left)
        return; // its writer still runs, or someone else finished it
    const std::optional<FileGroupRecord> record = FileGroupRecord::read(path);
    if (!record) {
        // Cut short while it was written, before any file of its group was replaced; or damaged,
        // and then nothing it names is touched.
        removeFile(path);
        return;
    }
    if (record->primary == path) {
        FileGroupCommit(*record, std::move(found)).finishFromRecord();
        return;
    }
    WriterFiles::Held primary;
    switch (WriterFiles::take(record->primary, primary)) {
    case WriterFiles::Use::InUse:
    case WriterFiles::Use::Unknown:
        return;
    case WriterFiles::Use::Left:
        if (const auto begun = FileGroupRecord::read(record->primary)) {
            FileGroupCommit(*begun, std::move(primary)).finishFromRecord();
            return;
        }
        break;
    case WriterFiles::Use::Gone:
        break;
    }
    // No primary (or one cut short): the group finished, or never began to replace a file.
    FileGroupCommit(*record, std::move(found)).finish();
}
