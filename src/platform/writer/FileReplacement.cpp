/*
 * Replaces one or more files so that each takes its new content whole or not at all. Each add
 * writes the content beside its target into a file the writer holds, while a duplicated descriptor
 * is given out for the writing. commit then renames a lone file into place, or hands several, or
 * any with drops, to FileGroupCommit. The first failure is kept in m_error and stops later opens
 * and the commit; removeLeftovers, run by commit and by the destructor, unlinks any new content
 * not put in place and gives up the holds.
 */
#include "FileReplacement.h"

#include "FileGroupCommit.h"
#include "FileOwner.h"
#include "FileWrite.h"
#include "ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewFileMode = 0666; // narrowed by the process's umask, as for any new file

// The content as one block.
FileReplacement::NextBlock wholeContent(const QByteArray& content) {
    // The first call gives the whole content, every later one an empty block, which add takes for
    // the end; an empty content thus ends at once and leaves the new file empty.
    return [content, given = false](QString&) mutable -> std::optional<QByteArray> {
        if (given)
            return QByteArray();
        given = true;
        return content;
    };
}

} // namespace

FileReplacement::~FileReplacement() {
    removeLeftovers();
}

bool FileReplacement::fail(const QString& error) {
    // Only the first error is kept, and false is always returned so callers can return the call
    // itself.
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool FileReplacement::add(const QString& path, const QByteArray& content) {
    return add(path, wholeContent(content));
}

std::optional<size_t> FileReplacement::pendingFor(const QString& target) const {
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // An entry whose written name was cleared (overtaken by a later add, handed to the group,
        // or put in place) no longer counts.
        if (!m_pending[i].written.isEmpty() && m_pending[i].target == target)
            return i;
    }
    return std::nullopt;
}

QString FileReplacement::contentOf(const QString& path) const {
    const std::optional<size_t> pending = pendingFor(ResolvedPath::ofName(path));
    // Where the file's new content waits, so a reader within the save sees what is about to be in
    // place; otherwise the name as given.
    return pending ? m_pending[*pending].written : path;
}

int FileReplacement::openBeside(const QString& linkOrPath, int flags) {
    if (!m_error.isEmpty())
        return -1;
    // The name is replaced: a link there gives way to the new file, and what it leads to (another
    // program's file, another cart's audio) is never written.
    const QString path = ResolvedPath::ofName(linkOrPath);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot make the folder of '%1'").arg(path));
        return -1;
    }
    // A second add for the same target unlinks the first new content, so only the last one is put
    // in place.
    if (const std::optional<size_t> earlier = pendingFor(path)) {
        ::unlink(FileWrite::systemName(m_pending[*earlier].written).constData());
        m_pending[*earlier].written.clear();
    }
    const std::optional<struct stat> existing = FileOwner::standingAt(FileWrite::systemName(path));
    // The new file copies the access bits of a plain file already there, which takeOver then sets
    // exactly whatever the umask; with nothing there, or anything else, it is made 0666 narrowed
    // by the umask.
    const std::optional<mode_t> kept = existing ? FileOwner::keptMode(*existing) : std::nullopt;
    QString written;
    int error = 0;
    WriterFiles::Held made = WriterFiles::create(
        [&path] { return WriterFiles::besideName(path, WriterFiles::Kind::New); }, flags,
        kept.value_or(kNewFileMode), written, error);
    if (!made.isHeld()) {
        fail(QStringLiteral("Cannot write beside '%1': %2").arg(path, FileWrite::errorText(error)));
        return -1;
    }
    // The copy given out is closed by its writer; the one kept holds the lock.
    const int fd = ::fcntl(made.fd(), F_DUPFD_CLOEXEC, 0);
    error = fd < 0 ? errno : 0;
    if (error == 0 && existing)
        error = FileOwner::takeOver(fd, *existing, 07777, FileOwner::kRead | FileOwner::kWrite);
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(FileWrite::systemName(written).constData());
        fail(QStringLiteral("Cannot write '%1': %2")
                 .arg(path, error == EPERM && existing
                                ? FileOwner::refusal(QStringLiteral("it"), *existing)
                                : FileWrite::errorText(error)));
        return -1;
    }
    // No hash yet: add fills it once every block is written, and a file opened through addOpen
    // keeps none.
    m_pending.push_back({path, written, std::move(made), std::nullopt});
    return fd;
}

int FileReplacement::addOpen(const QString& path) {
    return openBeside(path, O_RDWR);
}

bool FileReplacement::add(const QString& linkOrPath, const NextBlock& next) {
    const int fd = openBeside(linkOrPath, O_WRONLY);
    if (fd < 0)
        return false;
    Pending& pending = m_pending.back();
    const QString& path = pending.target;
    int error = 0;
    QString unreadable;
    // Hashed as it goes, so that a group saved with it need not read it back (FileGroupCommit).
    ContentHash::Stream hash;
    // next gives a block, an empty block at the end, or nothing on failure with its reason in
    // unreadable; a failure without a reason gets a general one.
    while (error == 0 && unreadable.isEmpty()) {
        const std::optional<QByteArray> block = next(unreadable);
        if (!block) {
            if (unreadable.isEmpty())
                unreadable = QStringLiteral("the content could not be read");
        } else if (block->isEmpty()) {
            break;
        } else {
            FileWrite::writeAll(fd, *block, &error);
            hash.addData(*block);
        }
    }
    // The given-out descriptor is synced and closed on every path, and a write error is reported
    // ahead of a close error.
    const int closeError = FileWrite::syncAndClose(fd);
    if (error == 0)
        error = closeError;
    // The file stays open by the lock held on it.
    if (error == 0 && unreadable.isEmpty())
        pending.hash = ContentHash::Written::Of(pending.held.fd(), hash);
    if (!unreadable.isEmpty())
        return fail(QStringLiteral("Cannot write '%1': %2").arg(path, unreadable));
    if (error != 0)
        return fail(QStringLiteral("Cannot write '%1': %2").arg(path, FileWrite::errorText(error)));
    return true;
}

void FileReplacement::dropOnCommit(const QString& path) {
    m_dropped.append(ResolvedPath::ofName(path));
}

QStringList FileReplacement::names() const {
    QStringList names;
    for (const Pending& pending : m_pending) {
        if (!pending.written.isEmpty())
            names.append(pending.target);
    }
    return names + m_dropped;
}

bool FileReplacement::refuse(const QString& reason) {
    return fail(reason);
}

bool FileReplacement::lockForChange(const QString& path) {
    FileChangeLock lock(path);
    if (!lock.isHeld())
        return fail(lock.refusal());
    m_locks.push_back(std::move(lock));
    return true;
}

bool FileReplacement::commit() {
    // Nothing is put in place after a failure, yet leftovers are removed and locks given up either
    // way.
    const bool replaced = m_error.isEmpty() && putInPlace();
    removeLeftovers();
    m_locks.clear();
    return replaced;
}

bool FileReplacement::putInPlace() {
    std::vector<Pending*> waiting;
    for (Pending& pending : m_pending) {
        if (!pending.written.isEmpty())
            waiting.push_back(&pending);
    }
    // A lone file with nothing to drop needs no record: one rename replaces it.
    if (waiting.size() == 1 && m_dropped.isEmpty()) {
        Pending& only = *waiting.front();
        if (::rename(FileWrite::systemName(only.written).constData(),
                     FileWrite::systemName(only.target).constData()) != 0)
            return fail(QStringLiteral("Cannot replace '%1': %2")
                            .arg(only.target, FileWrite::errorText(errno)));
        only.written.clear();
        return true;
    }
    // Names are dropped only beside replaced files, so a save that only drops fails.
    if (waiting.empty() && !m_dropped.isEmpty())
        return fail(QStringLiteral("Cannot drop '%1': the save replaces no file beside it")
                        .arg(m_dropped.front()));
    if (waiting.empty())
        return true;
    std::vector<FileGroupRecord::File> files;
    for (Pending* pending : waiting) {
        // The kept name, the stamps and the recorded hash start empty for the group to fill; only
        // the hash taken while writing is passed in.
        files.push_back({pending->target,
                         pending->written,
                         QString(),
                         {},
                         std::nullopt,
                         std::nullopt,
                         QByteArray(),
                         pending->hash});
        // The group takes the new content in hand: it puts it in place or removes it.
        pending->written.clear();
    }
    QString error;
    // On failure the group's error becomes this replacement's, and false is returned.
    return FileGroupCommit(std::move(files), m_dropped).commit(error) || fail(error);
}

// Also gives up the files' locks: a file put in place is no longer the writer's to hold.
void FileReplacement::removeLeftovers() {
    for (Pending& pending : m_pending) {
        if (!pending.written.isEmpty())
            ::unlink(FileWrite::systemName(pending.written).constData());
        pending.written.clear();
        // Dropping the hold gives up the lock taken with the file made.
        pending.held = WriterFiles::Held();
    }
}

bool FileReplacement::write(const QString& path, const QByteArray& content, QString* error) {
    return write(path, wholeContent(content), error);
}

bool FileReplacement::write(const QString& path, const NextBlock& next, QString* error) {
    FileReplacement replacement;
    // A one-file replacement: commit runs only when the add succeeded, and the local object's
    // destructor removes what is left either way.
    const bool written = replacement.add(path, next) && replacement.commit();
    if (!written && error)
        *error = replacement.errorString();
    return written;
}
