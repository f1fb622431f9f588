#include "FileReplacement.h"

#include "FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both name loops give up after this many names that turn out to be taken; any other error ends a
// loop at once.
constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666; // narrowed by the process's umask, as for any new file

QByteArray localName(const QString& path) {
    return QFile::encodeName(path);
}

// These kinds also make up the pattern that isLeftoverName matches, so changing them changes which
// files the folder cleanup removes.
const char* const kNewKind = "new";
const char* const kOldKind = "old";

QString besidePrefix(const QString& path, const char* kind) {
    return path + QLatin1Char('.') + QLatin1String(kind) + QLatin1Char('-');
}

// A name beside the file that nothing holds yet.
QString besideName(const QString& path, const char* kind) {
    // The id is a 32-bit random number in base 36, so it has 1 to 7 digits; the leftover pattern's
    // {1,7} relies on that.
    return besidePrefix(path, kind) + QString::number(QRandomGenerator::global()->generate(), 36);
}

// The content as one block.
FileReplacement::NextBlock wholeContent(const QByteArray& content) {
    // The first call yields the content and later calls yield an empty array, which add() reads as
    // the end. An empty content therefore ends the loop at once and leaves an empty file.
    return [content, given = false](QString&) mutable -> std::optional<QByteArray> {
        if (given)
            return QByteArray();
        given = true;
        return content;
    };
}

} // namespace

FileReplacement::~FileReplacement() {
    // Destroying the object without a commit unlinks every written file, so uncommitted additions
    // leave the targets as they were.
    removeLeftovers();
}

// Later failures still return false but keep the first message. Returning false lets callers write
// "return fail(...)".
bool FileReplacement::fail(const QString& error) {
    if (m_error.isEmpty())
        m_error = error;
    return false;
}

bool FileReplacement::add(const QString& path, const QByteArray& content) {
    return add(path, wholeContent(content));
}

int FileReplacement::openBeside(const QString& linkOrPath, int flags) {
    // Once an error is recorded, no further file is opened, and commit() will replace nothing.
    if (!m_error.isEmpty())
        return -1;
    // A link stays a link: the file it names is the one replaced.
    const QFileInfo info(linkOrPath);
    // Renaming onto the resolved target leaves the link itself in place, still pointing at the new
    // content.
    const QString path = info.isSymLink() ? info.symLinkTarget() : linkOrPath;
    const QString folder = QFileInfo(path).absolutePath();
    // Runs before mkpath, so stale leftovers of earlier runs are removed the first time this
    // process uses the folder.
    clearOldLeftoversIn(folder);
    if (!QDir().mkpath(folder)) {
        fail(QStringLiteral("Cannot make the folder of '%1'").arg(path));
        return -1;
    }
    struct stat existing {};
    const bool exists = ::stat(localName(path).constData(), &existing) == 0;
    // Masking with 07777 keeps the permission bits together with the setuid, setgid and sticky
    // bits.
    const mode_t mode = exists ? existing.st_mode & 07777 : kNewFileMode;
    QString written;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        written = besideName(path, kNewKind);
        // O_EXCL makes the open fail with EEXIST when the random name is already taken, which only
        // starts another round.
        fd = ::open(localName(written).constData(), flags | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        fail(QStringLiteral("Cannot write beside '%1': %2").arg(path, FileWrite::errorText(errno)));
        return -1;
    }
    // The entry is recorded before fchmod, so a failure there still has removeLeftovers() unlink
    // the half-made file.
    m_pending.push_back({path, written, QString()});
    // An existing file's mode is kept exactly, whatever the umask.
    if (exists && ::fchmod(fd, mode) != 0) {
        // errno is saved because close() may overwrite it.
        const int error = errno;
        ::close(fd);
        fail(QStringLiteral("Cannot write '%1': %2").arg(path, FileWrite::errorText(error)));
        return -1;
    }
    return fd;
}

int FileReplacement::addOpen(const QString& path) {
    // The caller receives the read-write descriptor; this class does not close it, and commit()
    // renames whatever the file holds by then.
    return openBeside(path, O_RDWR);
}

bool FileReplacement::add(const QString& linkOrPath, const NextBlock& next) {
    const int fd = openBeside(linkOrPath, O_WRONLY);
    if (fd < 0)
        return false;
    // back() is the entry openBeside() just pushed; its target is the path after a symbolic link
    // was resolved.
    const QString& path = m_pending.back().target;
    int error = 0;
    QString unreadable;
    while (error == 0 && unreadable.isEmpty()) {
        // A nullopt block means a read failure; the callback may put its reason in unreadable, and
        // otherwise a generic reason is used.
        const std::optional<QByteArray> block = next(unreadable);
        if (!block) {
            if (unreadable.isEmpty())
                unreadable = QStringLiteral("the content could not be read");
        } else if (block->isEmpty()) {
            break;
        } else {
            // A failed write sets error, which ends the loop.
            FileWrite::writeAll(fd, *block, &error);
        }
    }
    // The descriptor is closed even after a failure; an earlier write error takes precedence over
    // the close error.
    const int closeError = FileWrite::syncAndClose(fd);
    if (error == 0)
        error = closeError;
    if (!unreadable.isEmpty())
        return fail(QStringLiteral("Cannot write '%1': %2").arg(path, unreadable));
    if (error != 0)
        return fail(QStringLiteral("Cannot write '%1': %2").arg(path, FileWrite::errorText(error)));
    return true;
}

// With more than one file, each old one stays reachable under a second name until all are in
// place, so that a failure halfway can put them back.
bool FileReplacement::keepOldContents() {
    // A single file needs no second name, because its one rename either happens or does not.
    if (m_pending.size() < 2)
        return true;
    for (Pending& pending : m_pending) {
        if (!QFileInfo(pending.target).isFile())
            continue; // nothing to keep; what stands there (a folder) refuses its rename
        // Seeding error with EEXIST lets the loop run its first round.
        int error = EEXIST;
        for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
            pending.kept = besideName(pending.target, kOldKind);
            // A hard link gives the same inode a second name, so the old content stays reachable
            // after the rename takes the target name.
            error = ::link(localName(pending.target).constData(),
                           localName(pending.kept).constData()) == 0
                        ? 0
                        : errno;
        }
        if (error != 0) {
            // Cleared so that removeLeftovers() cannot unlink another file under that name. The
            // links made earlier are unlinked there, and no target has been touched yet.
            pending.kept.clear();
            return fail(QStringLiteral("Cannot keep '%1' aside: %2")
                            .arg(pending.target, FileWrite::errorText(error)));
        }
    }
    return true;
}

void FileReplacement::putBack(size_t replaced) {
    // Only entries before the failed one were renamed; the failed target still holds its old
    // content.
    for (size_t i = 0; i < replaced; ++i) {
        Pending& pending = m_pending[i];
        // An empty kept means the target was not a regular file before, so the new file is
        // removed.
        if (pending.kept.isEmpty()) {
            ::unlink(localName(pending.target).constData()); // there was none before
        } else {
            // Put back, or left beside the file where it could not be.
            ::rename(localName(pending.kept).constData(), localName(pending.target).constData());
            // Clearing it stops removeLeftovers() from deleting the old content when the rename
            // back failed.
            pending.kept.clear();
        }
    }
}

bool FileReplacement::commit() {
    // Short-circuiting sets the order: old contents are kept only when no error is recorded, and
    // files are renamed only when all of them are kept.
    const bool replaced = m_error.isEmpty() && keepOldContents() && putInPlace();
    // After a success the kept names are only extra links, so unlinking them leaves the new
    // targets intact.
    removeLeftovers();
    return replaced;
}

bool FileReplacement::putInPlace() {
    for (size_t i = 0; i < m_pending.size(); ++i) {
        Pending& pending = m_pending[i];
        // A rename within one folder replaces the target in one step, so readers see either the
        // old file or the whole new one.
        if (::rename(localName(pending.written).constData(),
                     localName(pending.target).constData()) != 0) {
            const int error = errno;
            putBack(i);
            return fail(QStringLiteral("Cannot replace '%1': %2")
                            .arg(pending.target, FileWrite::errorText(error)));
        }
        // Cleared because the name no longer exists after the rename, and removeLeftovers() must
        // not unlink it.
        pending.written.clear();
    }
    return true;
}

void FileReplacement::removeLeftovers() {
    for (const Pending& pending : m_pending) {
        if (!pending.written.isEmpty())
            ::unlink(localName(pending.written).constData());
        if (!pending.kept.isEmpty())
            ::unlink(localName(pending.kept).constData());
    }
    m_pending.clear();
}

bool FileReplacement::write(const QString& path, const QByteArray& content, QString* error) {
    return write(path, wholeContent(content), error);
}

bool FileReplacement::write(const QString& path, const NextBlock& next, QString* error) {
    // A one-shot replacement whose destructor removes anything left on failure.
    FileReplacement replacement;
    const bool written = replacement.add(path, next) && replacement.commit();
    if (!written && error)
        *error = replacement.errorString();
    return written;
}

namespace {

// When this program started: what replacements left before it can be no one's that still runs.
const QDateTime g_programStart = QDateTime::currentDateTimeUtc();

// "<file>.new-<id>" or "<file>.old-<id>", the id as besideName() makes it.
bool isLeftoverName(const QString& name) {
    // The id part accepts exactly the 1 to 7 base-36 digits that besideName() produces; the kinds
    // come from the same constants.
    static const QRegularExpression pattern(
        QStringLiteral("^.+\\.(%1|%2)-[0-9a-z]{1,7}$")
            .arg(QLatin1String(kNewKind), QLatin1String(kOldKind)));
    return pattern.match(name).hasMatch();
}

void removeLeftoversOlderThan(const QString& folder, const QDateTime& olderThan) {
    const QDir dir(folder);
    // The wildcards only pre-select names, and isLeftoverName narrows them. NoSymLinks spares
    // symbolic links that happen to carry such names.
    for (const QFileInfo& file :
         dir.entryInfoList({QStringLiteral("*.new-*"), QStringLiteral("*.old-*")},
                           QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        // An invalid olderThan matches every leftover. For example, when the program started at
        // 10:00, a ".new-" file modified at 09:59 is removed and one modified at 10:01 is kept.
        if (isLeftoverName(file.fileName()) &&
            (!olderThan.isValid() || file.lastModified() < olderThan))
            QFile::remove(file.filePath());
    }
}

} // namespace

void FileReplacement::clearLeftoversIn(const QString& folder) {
    // A null QDateTime removes every leftover in the folder, including those of replacements this
    // program still has in progress.
    removeLeftoversOlderThan(folder, QDateTime());
}

void FileReplacement::clearOldLeftoversIn(const QString& folder) {
    if (folder.isEmpty())
        return;
    // Static state makes each folder be scanned at most once per process. The key is inserted
    // under the lock before the scan, so two threads never scan the same folder, and the scan
    // itself runs unlocked.
    static std::mutex guard;
    static QSet<QString> cleared;
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    {
        const std::lock_guard lock(guard);
        if (cleared.contains(key))
            return;
        cleared.insert(key);
    }
    // Only files older than the program's start go, so the leftovers of replacements running in
    // this process stay.
    removeLeftoversOlderThan(key, g_programStart);
}
