#include "FileGroupCommit.h"

#include "ContentHash.h"
#include "FileWrite.h"
#include "LogSink.h"
#include "RecordKey.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Made = FileGroupRecord::Made;

constexpr int kKeepAttempts = 100;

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

bool isLink(const QString& path) {
    struct stat status {};
    return ::lstat(FileWrite::systemName(path).constData(), &status) == 0 &&
           S_ISLNK(status.st_mode);
}

// Whether the file at the path is still the one the writer left there, holding what it held.
bool holds(const QString& path, const std::optional<Made>& made) {
    const std::optional<Made> now = Made::at(path);
    return made && now && now->holdsWhatItHeld(*made);
}

// Whether the target holds what the save put in its place. The save's own rename of the new
// content dates its change anew, and so does an edit in place that sets the size and the
// modification time back: only the content tells them apart.
bool holdsWritten(const FileGroupRecord::File& file) {
    const std::optional<Made> now = Made::at(file.target);
    if (!now || !now->holdsWhatItHeld(file.writtenMade))
        return false;
    if (*now == file.writtenMade || file.writtenHash.isEmpty())
        return true;
    // An earlier writer's record holds another hash: the target is read back in that one.
    const std::optional<ContentHash::Kind> kind = ContentHash::kindOf(file.writtenHash);
    return kind && ContentHash::of(file.target, *kind) == file.writtenHash;
}

// Removes the file only while it is still the one the writer left there.
void removeIfMade(const QString& path, const std::optional<Made>& made) {
    if (holds(path, made))
        ::unlink(FileWrite::systemName(path).constData());
}

} // namespace

void FileGroupCommit::setStepHook(StepHook hook) {
    stepHook() = std::move(hook);
}

FileGroupCommit::FileGroupCommit(std::vector<File> files, const QStringList& dropped) {
    m_record.files = std::move(files);
    for (const QString& path : dropped) {
        if (const QString unfit = m_record.unfitDrop(path); !unfit.isEmpty()) {
            m_refusal = QStringLiteral("Cannot drop '%1' with the save: %2").arg(path, unfit);
            break;
        }
        if (const std::optional<Made> made = Made::at(path))
            m_record.dropped.push_back({path, *made});
        else if (present(path))
            m_refusal = QStringLiteral("Cannot drop '%1' with the save: it is no file").arg(path);
    }
    const QString folder = QFileInfo(m_record.files.front().target).path();
    m_record.primary = WriterFiles::recordName(folder);
    m_record.primaryFolder = FileGroupRecord::Folder::at(folder);
    for (const QString& folder : m_record.otherFolders())
        m_record.copies.push_back(
            {WriterFiles::recordName(folder), FileGroupRecord::Folder::at(folder)});
}

FileGroupCommit::FileGroupCommit(FileGroupRecord record, WriterFiles::Held primary)
    : m_record(std::move(record)) {
    m_records = m_record.records();
    m_held.push_back(std::move(primary));
}

// Where a file of the group stands, read off what stands at its names: the new content leaves
// its own name only by taking the file's place, and the kept old content (or, for a file new to
// the group, the file itself) only by being put back. Anything else was changed by someone else.
// Until the file's new content takes its place nothing of the writer's touches the file or what
// kept it, so those must be exactly as stamped: an edit in place dates the change anew even when
// it keeps the size and sets the modification time back. Only a file that is another file of the
// group too (one file by two names) is dated anew by that other's replacement.
FileGroupCommit::State FileGroupCommit::stateOf(const File& file) const {
    if (present(file.written)) {
        const bool shared = isAnotherFilesToo(file);
        const auto intact = [shared](const QString& path, const std::optional<Made>& made) {
            return shared ? holds(path, made) : Made::at(path) == made;
        };
        const bool keptIntact = file.kept.isEmpty() || intact(file.kept, file.keptMade);
        return Made::at(file.written) == file.writtenMade && intact(file.target, file.oldMade) &&
                       keptIntact
                   ? State::Waiting
                   : State::Changed;
    }
    if (holdsWritten(file))
        return State::Replaced;
    if (file.kept.isEmpty())
        return present(file.target) ? State::Changed : State::PutBack;
    return holds(file.target, file.keptMade) && !present(file.kept) ? State::PutBack
                                                                    : State::Changed;
}

bool FileGroupCommit::isAnotherFilesToo(const File& file) const {
    return file.oldMade &&
           std::any_of(m_record.files.cbegin(), m_record.files.cend(), [&file](const File& other) {
               return &other != &file && other.oldMade &&
                      other.oldMade->device == file.oldMade->device &&
                      other.oldMade->inode == file.oldMade->inode;
           });
}

FileGroupCommit::Whole FileGroupCommit::whole() const {
    const auto all = [this](auto test) {
        return std::all_of(m_record.files.cbegin(), m_record.files.cend(),
                           [this, &test](const File& file) { return test(stateOf(file)); });
    };
    if (all([](State state) { return state == State::Replaced; }))
        return Whole::New;
    if (all([](State state) { return state == State::Waiting || state == State::PutBack; }))
        return Whole::Old;
    return Whole::Neither;
}

bool FileGroupCommit::commit(QString& error) {
    reportStep(QStringLiteral("before the group"));
    const auto dropNewContents = [this] {
        for (const File& each : m_record.files)
            ::unlink(FileWrite::systemName(each.written).constData());
        return false;
    };
    if (!m_refusal.isEmpty()) {
        error = m_refusal;
        return dropNewContents();
    }
    QString unsignable;
    if (!RecordKey::sign(QByteArray(), &unsignable)) {
        error = QStringLiteral("Cannot sign the record of the save of '%1': %2")
                    .arg(m_record.files.front().target, unsignable);
        return dropNewContents();
    }
    for (File& file : m_record.files) {
        const std::optional<Made> written = Made::at(file.written);
        // The hash its writer took stands for the file only while nobody wrote to it since; the
        // file is read back otherwise.
        const std::optional<QByteArray> hash =
            file.hashedAsWritten && file.hashedAsWritten->StandsFor(file.written)
                ? std::optional(file.hashedAsWritten->Hash)
                : ContentHash::of(file.written);
        if (!written || !hash) {
            error = QStringLiteral("Cannot read back the new content of '%1'").arg(file.target);
            return dropNewContents();
        }
        file.writtenMade = *written;
        file.writtenHash = *hash;
    }
    // The copies first: once the primary is there, every folder of the group knows its files.
    bool recorded = keepOldContents(error);
    const QStringList records = m_record.records();
    for (const QString& record : records.mid(1) + records.first(1))
        recorded = recorded && writeRecord(record, error);
    if (!recorded) {
        finish();
        return false;
    }
    if (putInPlace(error)) {
        removeDropped();
        finish();
        return true;
    }
    QString notBack;
    if (!putBack(notBack) || whole() != Whole::Old) {
        error += QStringLiteral("; ") + notBack +
                 QStringLiteral(", and the next start puts the group back from its record");
        m_held.clear();
        return false;
    }
    finish();
    return false;
}

bool FileGroupCommit::keepOldContents(QString& error) {
    for (File& file : m_record.files) {
        file.oldMade = Made::at(file.target);
        if (!file.oldMade)
            continue; // new to the group
        if (const int number = keep(file); number != 0) {
            error = QStringLiteral("Cannot keep '%1' aside: %2")
                        .arg(file.target, FileWrite::errorText(number));
            return false;
        }
        reportStep(QStringLiteral("kept ") + file.target);
    }
    // What each file is once all are kept, as the record will say: a link made to keep one
    // dates its change anew. A file replaced while it was kept holds other than what was kept.
    for (File& file : m_record.files) {
        if (!file.oldMade)
            continue;
        const std::optional<Made> target = Made::at(file.target);
        const std::optional<Made> kept = Made::at(file.kept);
        if (!target || !target->holdsWhatItHeld(*file.oldMade) || !kept ||
            !kept->holdsWhatItHeld(*file.keptMade)) {
            error = QStringLiteral("Cannot keep '%1' aside: it changed meanwhile").arg(file.target);
            return false;
        }
        file.oldMade = target;
        file.keptMade = kept;
    }
    return true;
}

// The kept file is held from the moment it is made, so that no clear-up takes it for a
// stopped save's while this group needs it.
int FileGroupCommit::keep(File& file) {
    if (isLink(file.target))
        return keepLink(file);
    const int number = keepByLink(file);
    // A file system without hard links (FAT, many network shares): a copy keeps it instead.
    return number == 0 ? 0 : keepByCopy(file);
}

// A link at a file's name is kept as the link it is, by a second name of the link itself (link()
// does not follow it) or by a new link to the same place. No lock can be held on a link: it goes
// by the id of the file's new content instead, which is held until the record names the link
// (WriterLeftovers).
int FileGroupCommit::keepLink(File& file) {
    file.kept = WriterFiles::withIdOf(file.written, WriterFiles::Kind::Old);
    const QByteArray kept = FileWrite::systemName(file.kept);
    const QByteArray target = FileWrite::systemName(file.target);
    int number = 0;
    if (::link(target.constData(), kept.constData()) != 0) {
        char leadsTo[PATH_MAX];
        const ssize_t size = ::readlink(target.constData(), leadsTo, sizeof leadsTo);
        if (size <= 0 || size == ssize_t(sizeof leadsTo))
            number = size < 0 ? errno : ENAMETOOLONG;
        else if (::symlink(QByteArray(leadsTo, size).constData(), kept.constData()) != 0)
            number = errno;
    }
    if (number == 0 && (file.keptMade = Made::at(file.kept)))
        return 0;
    if (number == 0) {
        ::unlink(kept.constData());
        number = EIO;
    }
    file.kept.clear();
    file.keptMade.reset();
    return number;
}

int FileGroupCommit::keepByLink(File& file) {
    for (int attempt = 0; attempt < kKeepAttempts; ++attempt) {
        file.kept = WriterFiles::besideName(file.target, WriterFiles::Kind::Old);
        const QByteArray kept = FileWrite::systemName(file.kept);
        if (::link(FileWrite::systemName(file.target).constData(), kept.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        WriterFiles::Held held(::open(kept.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!held.isHeld() && errno == ENOENT)
            continue; // a clear-up took the name between the link and its lock
        // A file that cannot be opened, or that someone holds: a copy is tried instead.
        if (!held.isHeld() || ::flock(held.fd(), LOCK_EX | LOCK_NB) != 0) {
            ::unlink(kept.constData());
            break;
        }
        file.keptMade = Made::ofOpen(held.fd());
        if (Made::at(file.kept) != file.keptMade)
            continue; // taken by a clear-up after all
        m_held.push_back(std::move(held));
        return 0;
    }
    file.kept.clear();
    file.keptMade.reset();
    return EPERM;
}

int FileGroupCommit::keepByCopy(File& file) {
    int number = 0;
    WriterFiles::Held held = WriterFiles::create(
        [&file] { return WriterFiles::besideName(file.target, WriterFiles::Kind::Old); }, O_WRONLY,
        0600, file.kept, number);
    if (held.isHeld()) {
        number = FileWrite::copyInto(file.target, held.fd());
        file.keptMade = Made::ofOpen(held.fd());
        if (number != 0 || !file.keptMade) {
            ::unlink(FileWrite::systemName(file.kept).constData());
            number = number != 0 ? number : EIO;
        }
    }
    if (number != 0) {
        file.kept.clear();
        file.keptMade.reset();
        return number;
    }
    m_held.push_back(std::move(held));
    return 0;
}

bool FileGroupCommit::writeRecord(const QString& path, QString& error) {
    QString made;
    int number = 0;
    WriterFiles::Held record =
        WriterFiles::create([&path] { return path; }, O_WRONLY, 0666, made, number);
    if (record.isHeld()) {
        m_records.append(path);
        FileWrite::writeAll(record.fd(), m_record.text(), &number);
        if (number == 0 && ::fsync(record.fd()) != 0 && errno != EINVAL)
            number = errno;
        FileWrite::syncFolder(QFileInfo(path).path());
        m_held.push_back(std::move(record));
    }
    if (number != 0) {
        error = QStringLiteral("Cannot write the record of the save beside '%1': %2")
                    .arg(m_record.files.front().target, FileWrite::errorText(number));
        return false;
    }
    reportStep(QStringLiteral("record written in ") + QFileInfo(path).path());
    return true;
}

bool FileGroupCommit::putInPlace(QString& error) {
    for (const File& file : m_record.files) {
        const State state = stateOf(file);
        if (state == State::Replaced)
            continue;
        if (state != State::Waiting) {
            error =
                QStringLiteral("Cannot replace '%1': it was changed meanwhile").arg(file.target);
            return false;
        }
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
        errno = ENOENT; // a kept file that is no longer what was kept
        const bool back = file.kept.isEmpty()
                              ? ::unlink(target.constData()) == 0
                              : holds(file.kept, file.keptMade) &&
                                    ::rename(FileWrite::systemName(file.kept).constData(),
                                             target.constData()) == 0;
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

// Once every file is in; a file that changed since the save began is not the one to drop. The
// name goes: a link there is removed, not what it leads to.
void FileGroupCommit::removeDropped() {
    for (const FileGroupRecord::Dropped& drop : m_record.dropped) {
        if (!drop.byName) {
            LogSink::Write(
                QStringLiteral("'%1' is left as it is: an earlier record of a save names "
                               "it by where a link led, which may be another's file")
                    .arg(drop.path));
            continue;
        }
        if (Made::at(drop.path) == drop.made &&
            ::unlink(FileWrite::systemName(drop.path).constData()) == 0)
            reportStep(QStringLiteral("dropped ") + drop.path);
    }
}

// The primary record goes first: without it, what the group left beside its files is nobody's.
void FileGroupCommit::finish() {
    if (m_records.removeAll(m_record.primary) > 0) {
        ::unlink(FileWrite::systemName(m_record.primary).constData());
        reportStep(QStringLiteral("record removed"));
    }
    for (const QString& copy : m_records)
        ::unlink(FileWrite::systemName(copy).constData());
    for (const File& file : m_record.files) {
        removeIfMade(file.kept, file.keptMade);
        removeIfMade(file.written, file.writtenMade);
    }
    m_records.clear();
    m_held.clear();
}
