#include "FileChangeLock.h"

#include "FileOwner.h"
#include "FileWrite.h"
#include "ResolvedPath.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kDefaultLongestWaitMs = 3000;
constexpr long kRetryNs = 2'000'000;
constexpr mode_t kNewLockMode = 0666; // as a new file of the user's: the umask narrows it
constexpr int kTakeAttempts = 100;

std::atomic<int> g_longestWaitMs{kDefaultLongestWaitMs};

} // namespace

struct LockFileHold {
    QString lockFile;
    int fd = -1;
    ~LockFileHold();
};

namespace {

// The lock files held, each by the thread that took it: a change within a change of the same
// file on one thread would be lost when the outer one saves the copy it loaded, so it is refused
// rather than waited for. Another thread waits as another process does.
std::mutex& heldGuard() {
    static std::mutex guard;
    return guard;
}

QHash<QString, std::thread::id>& heldLocks() {
    static QHash<QString, std::thread::id> held;
    return held;
}

bool isHeldByThisThread(const QString& lockFile) {
    const std::lock_guard guard(heldGuard());
    const auto held = heldLocks().constFind(lockFile);
    return held != heldLocks().cend() && *held == std::this_thread::get_id();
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

// Opens the lock file, making it when it is not there (made then says so). Opened for writing
// where its holder may, and for reading where it may not: the lock needs no more. Gives the
// descriptor, or -1 with errno.
int openLockFile(const QByteArray& name, bool& made) {
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        made = false;
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              kNewLockMode);
        if (fd >= 0) {
            made = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        int opened = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (opened < 0 && errno == EACCES)
            opened = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (opened >= 0 || errno != ENOENT)
            return opened;
        // Taken away between the two opens: made anew.
    }
    errno = EAGAIN;
    return -1;
}

struct Taken {
    int fd = -1;
    int error = 0;
    QString refusal; // the error in words, where errno has none for it
};

// The lock file, locked. One this process makes takes the owner and access of the file it
// guards: whoever may change that file may take its lock, whichever account made it first. One
// its owner could not open is not left there: it goes again while it is locked, and every taker
// checks, once it holds the lock, that its file is still the one at the name.
Taken takeLock(const QString& guarded, const QString& lockFile) {
    const QByteArray name = FileWrite::systemName(lockFile);
    const std::optional<struct stat> file = FileOwner::standingAt(FileWrite::systemName(guarded));
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        bool made = false;
        const int fd = openLockFile(name, made);
        if (fd < 0)
            return {-1, errno, QString()};
        if (const int error = waitForLock(fd); error != 0) {
            ::close(fd);
            return {-1, error, QString()};
        }
        if (!FileWrite::isAtItsName(fd, name)) {
            ::close(fd);
            continue;
        }
        if (!made || !file)
            return {fd, 0, QString()};
        if (FileOwner::takeOver(fd, *file, kNewLockMode, FileOwner::kRead) != 0) {
            ::unlink(name.constData());
            ::close(fd);
            return {-1, EPERM, FileOwner::refusal(QStringLiteral("it"), *file)};
        }
        return {fd, 0, QString()};
    }
    return {-1, EAGAIN, QString()};
}

QString refusalOf(const QString& path, const Taken& taken) {
    if (taken.error == EWOULDBLOCK)
        return QStringLiteral("'%1' cannot be changed now: another program has been changing it "
                              "for longer than %2 ms")
            .arg(path)
            .arg(g_longestWaitMs.load());
    if (!taken.refusal.isEmpty())
        return QStringLiteral("'%1' cannot be changed: its lock cannot be made: %2")
            .arg(path, taken.refusal);
    return QStringLiteral("'%1' cannot be changed: its lock cannot be taken: %2")
        .arg(path, FileWrite::errorText(taken.error));
}

} // namespace

LockFileHold::~LockFileHold() {
    if (fd < 0)
        return;
    {
        const std::lock_guard guard(heldGuard());
        heldLocks().remove(lockFile);
    }
    ::close(fd);
}

FileChangeLock::FileChangeLock(const QString& path) {
    const QString lockFile = lockFileName(path);
    if (isHeldByThisThread(lockFile)) {
        m_refusal = QStringLiteral("'%1' cannot be changed: a change of it is under way in this "
                                   "program already, which would save over this one")
                        .arg(path);
        return;
    }
    QDir().mkpath(QFileInfo(lockFile).path());
    const Taken taken = takeLock(ResolvedPath::ofName(path), lockFile);
    if (taken.fd < 0) {
        m_refusal = refusalOf(path, taken);
        return;
    }
    m_held = std::make_unique<LockFileHold>();
    m_held->lockFile = lockFile;
    m_held->fd = taken.fd;
    const std::lock_guard guard(heldGuard());
    heldLocks().insert(lockFile, std::this_thread::get_id());
}

FileChangeLock::~FileChangeLock() = default;
FileChangeLock::FileChangeLock(FileChangeLock&&) noexcept = default;
FileChangeLock& FileChangeLock::operator=(FileChangeLock&&) noexcept = default;

bool FileChangeLock::isHeld() const {
    return m_held && m_held->fd >= 0;
}

// Beside the name, which a change replaces, not beside what a link there leads to.
QString FileChangeLock::lockFileName(const QString& path) {
    const QFileInfo file(ResolvedPath::ofName(path));
    return file.path() + QStringLiteral("/.") + file.fileName() + QStringLiteral(".~tavrin-lock");
}

void FileChangeLock::setLongestWaitMs(int ms) {
    g_longestWaitMs = ms > 0 ? ms : kDefaultLongestWaitMs;
}
