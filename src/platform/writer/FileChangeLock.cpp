#include "FileChangeLock.h"

#include "FileWrite.h"
#include "ResolvedPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kDefaultLongestWaitMs = 3000;
constexpr long kRetryNs = 2'000'000;

std::atomic<int> g_longestWaitMs{kDefaultLongestWaitMs};

} // namespace

struct LockFileHold {
    QString lockFile;
    int fd = -1;
    ~LockFileHold() {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// The locks this process holds, by lock file: a second take shares the first. An entry goes
// out of use with its last holder.
std::mutex& heldGuard() {
    static std::mutex guard;
    return guard;
}

QHash<QString, std::weak_ptr<LockFileHold>>& heldLocks() {
    static QHash<QString, std::weak_ptr<LockFileHold>> held;
    return held;
}

// Waits for another holder a little at a time: the work done under the lock is short. Gives 0
// once locked, EWOULDBLOCK when the wait ran out, or why the file cannot be locked.
int waitForLock(int fd) {
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        if (waited.elapsed() >= g_longestWaitMs.load())
            return EWOULDBLOCK;
        const timespec pause{0, kRetryNs};
        ::nanosleep(&pause, nullptr);
    }
    return 0;
}

QString refusalOf(const QString& path, int error) {
    if (error == EWOULDBLOCK)
        return QStringLiteral("'%1' cannot be changed now: another program has been changing it "
                              "for longer than %2 ms")
            .arg(path)
            .arg(g_longestWaitMs.load());
    return QStringLiteral("'%1' cannot be changed: its lock cannot be taken: %2")
        .arg(path, FileWrite::errorText(error));
}

} // namespace

FileChangeLock::FileChangeLock(const QString& path) {
    const QString lockFile = lockFileName(path);
    const std::lock_guard guard(heldGuard());
    if ((m_shared = heldLocks().value(lockFile).lock()))
        return;
    m_shared = std::make_shared<LockFileHold>();
    m_shared->lockFile = lockFile;
    QDir().mkpath(QFileInfo(lockFile).path());
    const int fd = ::open(FileWrite::systemName(lockFile).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    const int error = fd < 0 ? errno : waitForLock(fd);
    if (error != 0) {
        if (fd >= 0)
            ::close(fd);
        m_refusal = refusalOf(path, error);
        return;
    }
    m_shared->fd = fd;
    heldLocks().insert(lockFile, m_shared);
}

FileChangeLock::~FileChangeLock() = default;
FileChangeLock::FileChangeLock(FileChangeLock&&) noexcept = default;
FileChangeLock& FileChangeLock::operator=(FileChangeLock&&) noexcept = default;

bool FileChangeLock::isHeld() const {
    return m_shared && m_shared->fd >= 0;
}

QString FileChangeLock::lockFileName(const QString& path) {
    const QFileInfo file(ResolvedPath::of(path));
    return file.path() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".~tavrin-lock");
}

void FileChangeLock::setLongestWaitMs(int ms) {
    g_longestWaitMs = ms > 0 ? ms : kDefaultLongestWaitMs;
}
