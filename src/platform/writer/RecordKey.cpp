#include "RecordKey.h"

#include "DataRoot.h"
#include "FileWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace RecordKey {
namespace {

constexpr qsizetype kKeyBytes = 32;
constexpr int kLockAttempts = 100;
constexpr long kLockRetryNs = 10'000'000;

std::mutex& keysGuard() {
    static std::mutex guard;
    return guard;
}

// The keys read, by key file: tests point the data root elsewhere for each test.
QHash<QString, QByteArray>& keys() {
    static QHash<QString, QByteArray> read;
    return read;
}

bool lock(int fd) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const timespec pause{0, kLockRetryNs};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// The key in the open file, or a new one written into it when it holds none whole (made just
// now, or cut short by a stop while it was written: nothing was signed with such a key).
std::optional<QByteArray> keyIn(int fd, int& error) {
    QByteArray key(kKeyBytes, '\0');
    const ssize_t got = ::pread(fd, key.data(), size_t(key.size()), 0);
    if (got == kKeyBytes)
        return key;
    if (got < 0) {
        error = errno;
        return std::nullopt;
    }
    std::array<quint32, kKeyBytes / sizeof(quint32)> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    key = QByteArray(reinterpret_cast<const char*>(random.data()), kKeyBytes);
    if (::ftruncate(fd, 0) != 0 || FileWrite::writeAll(fd, key, &error) != kKeyBytes ||
        ::fsync(fd) != 0) {
        error = error != 0 ? error : errno;
        return std::nullopt;
    }
    return key;
}

// Opens the key only as a plain file at its own name: a link there is not followed (the file it
// names is no key of ours and must not be written), and nothing else is opened by it (a pipe
// would never answer). Gives the descriptor, or -1 with the reason in why.
int openAtItsName(const QByteArray& name, int flags, QString& why) {
    const int fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        why = errno == ELOOP ? QStringLiteral("a link stands at its name")
                             : FileWrite::errorText(errno);
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = QStringLiteral("something other than a plain file stands at its name");
        ::close(fd);
        return -1;
    }
    return fd;
}

// A whole key read without writing: a key the user may only read (0400) serves as well.
std::optional<QByteArray> readWhole(const QByteArray& name) {
    QString ignored;
    const int fd = openAtItsName(name, O_RDONLY, ignored);
    if (fd < 0)
        return std::nullopt;
    QByteArray key(kKeyBytes, '\0');
    // Shared with other readers; a maker holds it alone while it writes.
    const bool whole =
        ::flock(fd, LOCK_SH) == 0 && ::pread(fd, key.data(), size_t(key.size()), 0) == kKeyBytes;
    ::close(fd);
    return whole ? std::make_optional(key) : std::nullopt;
}

std::optional<QByteArray> readOrMake(const QString& path, QString& why) {
    const QByteArray name = FileWrite::systemName(path);
    struct stat standing {};
    if (::lstat(name.constData(), &standing) == 0 && !S_ISREG(standing.st_mode)) {
        why = S_ISLNK(standing.st_mode)
                  ? QStringLiteral("a link stands at its name")
                  : QStringLiteral("something other than a plain file stands at its name");
        return std::nullopt;
    }
    if (std::optional<QByteArray> key = readWhole(name))
        return key;
    QDir().mkpath(QFileInfo(path).path());
    const int fd = openAtItsName(name, O_RDWR | O_CREAT, why);
    if (fd < 0)
        return std::nullopt;
    int error = 0;
    std::optional<QByteArray> key;
    // Two programs making it at once agree on one.
    if (!lock(fd))
        error = errno != 0 ? errno : EWOULDBLOCK;
    else
        key = keyIn(fd, error);
    ::close(fd);
    if (!key)
        why = FileWrite::errorText(error);
    return key;
}

} // namespace

QString keyFile() {
    return DataRoot::root() + QStringLiteral("/.tavrin-record-key");
}

std::optional<QByteArray> sign(const QByteArray& text, QString* error) {
    // The key's own name, never what a link there names.
    const QString path = keyFile();
    QByteArray key;
    {
        const std::lock_guard guard(keysGuard());
        key = keys().value(path);
        if (key.isEmpty()) {
            QString why;
            const std::optional<QByteArray> read = readOrMake(path, why);
            if (!read) {
                if (error)
                    *error =
                        QStringLiteral("the key '%1' cannot be read or made: %2").arg(path, why);
                return std::nullopt;
            }
            key = *read;
            keys().insert(path, key);
        }
    }
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

} // namespace RecordKey
