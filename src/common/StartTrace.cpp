#include "StartTrace.h"

#include "FileChangeLock.h"
#include "bwGeneral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <optional>
#include <vector>

namespace StartTrace {

namespace {

// The file or folder standing at a path, not one a link there points to. A folder's size and
// times change with what it holds, so its place on the disk and its birth name it (the place
// alone may be given again to a folder made after it was removed).
struct Identity {
    quint64 device = 0;
    quint64 inode = 0;
    bool folder = false;
    qint64 size = 0;
    qint64 bornNs = 0; // 0 where the file system keeps no birth time
    qint64 modifiedNs = 0;

    static std::optional<Identity> Of(const QString& path) {
        struct statx status {};
        if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                    STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
            return std::nullopt;
        const bool born = (status.stx_mask & STATX_BTIME) != 0;
        return Identity{makedev(status.stx_dev_major, status.stx_dev_minor),
                        status.stx_ino,
                        S_ISDIR(status.stx_mode),
                        qint64(status.stx_size),
                        born ? nanoseconds(status.stx_btime) : 0,
                        nanoseconds(status.stx_mtime)};
    }
    bool operator==(const Identity& other) const {
        return device == other.device && inode == other.inode && folder == other.folder &&
               bornNs == other.bornNs &&
               (folder || (size == other.size && modifiedNs == other.modifiedNs));
    }

private:
    static qint64 nanoseconds(const statx_timestamp& time) {
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }
};

struct Made {
    std::function<QString()> undo;
};

struct Trace {
    bool active = false;
    std::vector<Made> made;
};

Trace& trace() {
    static Trace t;
    return t;
}

// Removes the file or empty folder while it is still the one the start made.
QString removeIfStill(const QString& path, const Identity& made) {
    const std::optional<Identity> now = Identity::Of(path);
    if (!now)
        return QStringLiteral("'%1' is gone already").arg(path);
    if (!(*now == made))
        return QStringLiteral("Left '%1': it changed after the start made it").arg(path);
    if (made.folder ? QDir().rmdir(path) : QFile::remove(path))
        return QStringLiteral("Removed '%1'").arg(path);
    return QStringLiteral("Left '%1': it could not be removed%2")
        .arg(path, made.folder ? QStringLiteral(", as something else stands in it") : QString());
}

// The writer's lock beside a file goes only while nobody else holds it: a process that locked
// it would otherwise hold a lock that the next one, on a new lock file, does not see.
void noteLock(const QString& path) {
    const QString lockFile = FileChangeLock::lockFileName(path);
    if (!trace().active)
        return;
    if (const std::optional<Identity> identity = Identity::Of(lockFile))
        NoteUndo([path, lockFile, made = *identity] {
            const FileChangeLock lock(path);
            if (!lock.isHeld())
                return QStringLiteral("Left '%1': another process holds it").arg(lockFile);
            return removeIfStill(lockFile, made);
        });
}

void notePath(const QString& path) {
    if (!trace().active)
        return;
    if (const std::optional<Identity> identity = Identity::Of(path))
        NoteUndo([path, made = *identity] { return removeIfStill(path, made); });
}

} // namespace

void Begin() {
    trace() = Trace{true, {}};
}

bool MakeFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo folder(path);
    QDir().mkpath(folder.absolutePath());
    // mkdir refuses a folder that is there already: only one this call made is noted.
    if (QDir().mkdir(path))
        notePath(path);
    return QFileInfo(path).isDir();
}

NewFile::NewFile(QString path)
    : m_path(std::move(path)), m_fileExisted(QFileInfo::exists(m_path)),
      m_lockExisted(QFileInfo::exists(FileChangeLock::lockFileName(m_path))) {}

void NewFile::NoteMade() const {
    // The lock is noted first, so that it is taken back after its file.
    if (!m_lockExisted)
        noteLock(m_path);
    if (!m_fileExisted)
        notePath(m_path);
}

void NoteUndo(std::function<QString()> undo) {
    if (trace().active)
        trace().made.push_back({std::move(undo)});
}

void Keep() {
    trace() = Trace{};
}

void TakeBack() {
    std::vector<Made> made = std::move(trace().made);
    trace() = Trace{};
    if (made.empty())
        return;
    bwGeneral::WriteDebugLog(QStringLiteral("Taking back what the refused start made"),
                             bwGeneral::dbmNormal, bwGeneral::bwIndent);
    for (auto item = made.rbegin(); item != made.rend(); ++item)
        bwGeneral::WriteDebugLog(item->undo());
    bwGeneral::WriteDebugLog(QStringLiteral("Taken back"), bwGeneral::dbmNormal,
                             bwGeneral::bwOutdent);
}

} // namespace StartTrace
