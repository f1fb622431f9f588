#include "RecordKey.h"

#include "DataRoot.h"
#include "FileOwner.h"
#include "FileWrite.h"
#include "WriterFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <array>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace RecordKey {
namespace {

constexpr qsizetype kKeyBytes = 32;
constexpr mode_t kKeyMode = 0600;
constexpr int kLockAttempts = 100;
constexpr long kLockRetryNs = 10'000'000;
constexpr int kReadAttempts = 10;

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

// Opens the key only as a plain file of its own at its name: a link there is not followed, a
// file that has other names too (a hard link) is not taken (the key would be known, or changed,
// by whatever else names it), and nothing else is opened by it (a pipe would never answer).
// Gives the descriptor, or -1 with errno set and the reason in why.
int openAtItsName(const QByteArray& name, QString& why) {
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        why = error == ELOOP ? QStringLiteral("a link stands at its name")
                             : FileWrite::errorText(error);
        errno = error;
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        why = S_ISREG(status.st_mode)
                  ? QStringLiteral("the file at its name has other names too (a hard link)")
                  : QStringLiteral("something other than a plain file stands at its name");
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// What a make stopped before its rename left in the folder, which nobody holds any more.
void removeStoppedMakes(const QString& path) {
    const QFileInfo key(path);
    const QDir folder = key.dir();
    const QString begins = key.fileName() + QLatin1Char('.');
    for (const QString& name : folder.entryList({begins + QLatin1Char('*')},
                                                QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        WriterFiles::Held held;
        if (WriterFiles::kindOf(name) == WriterFiles::Kind::New &&
            WriterFiles::take(folder.filePath(name), held) == WriterFiles::Use::Left)
            QFile::remove(folder.filePath(name));
    }
}

enum class Made { Yes, Lost, No };

// Puts the file made at the key's name: over what stands there when replacing, else only where
// nothing stands yet (Lost when something does).
Made putAtItsName(const QByteArray& made, const QByteArray& name, bool replacing, QString& why) {
    if (replacing ? ::rename(made.constData(), name.constData()) == 0
                  : ::renameat2(AT_FDCWD, made.constData(), AT_FDCWD, name.constData(),
                                RENAME_NOREPLACE) == 0)
        return Made::Yes;
    int error = errno;
    if (!replacing && error == EINVAL) {
        // A file system that cannot rename without replacing: a second name, which never
        // replaces either.
        error = ::link(made.constData(), name.constData()) == 0 ? 0 : errno;
        if (error == 0) {
            ::unlink(made.constData());
            return Made::Yes;
        }
    }
    if (error == EEXIST && !replacing)
        return Made::Lost;
    why = FileWrite::errorText(error);
    return Made::No;
}

// A new key written whole into a file of its own, then put in place by rename, never written
// into a file that is there: over the one that stands there only when it is to be replaced (one
// cut short, which nothing was signed with), else only where nothing stands yet, so that two
// programs making it at once agree on one (the one that loses reads the other's).
Made make(const QString& path, bool replacing, QByteArray& key, QString& why) {
    const QString folder = QFileInfo(path).path();
    struct stat root {};
    if (!QDir().mkpath(folder) || ::stat(FileWrite::systemName(folder).constData(), &root) != 0) {
        why = QStringLiteral("its folder cannot be made");
        return Made::No;
    }
    removeStoppedMakes(path);
    QString written;
    int error = 0;
    WriterFiles::Held made = WriterFiles::create(
        [&path] { return WriterFiles::besideName(path, WriterFiles::Kind::New); }, O_WRONLY,
        kKeyMode, written, error);
    if (!made.isHeld()) {
        why = FileWrite::errorText(error);
        return Made::No;
    }
    std::array<quint32, kKeyBytes / sizeof(quint32)> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    key = QByteArray(reinterpret_cast<const char*>(random.data()), kKeyBytes);
    Made result = Made::No;
    // The key of the data root's owner, not of an administrator's program that made it there.
    if (FileOwner::keep(made.fd(), root, kKeyMode, FileOwner::kRead) != 0)
        why = FileOwner::refusal(QStringLiteral("its folder"), root);
    else if (FileWrite::writeAll(made.fd(), key, &error) != kKeyBytes ||
             (::fsync(made.fd()) != 0 && errno != EINVAL))
        why = FileWrite::errorText(error != 0 ? error : errno);
    else
        result = putAtItsName(FileWrite::systemName(written), FileWrite::systemName(path),
                              replacing, why);
    if (result == Made::Yes)
        FileWrite::syncFolder(folder);
    else
        ::unlink(FileWrite::systemName(written).constData());
    return result;
}

// The key as its file stands now, or one made where there is none whole.
std::optional<QByteArray> readOrMake(const QString& path, QString& why) {
    const QByteArray name = FileWrite::systemName(path);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        QByteArray key(kKeyBytes, '\0');
        const int fd = openAtItsName(name, why);
        if (fd < 0) {
            if (errno != ENOENT)
                return std::nullopt;
            const Made made = make(path, false, key, why);
            if (made == Made::Lost)
                continue;
            return made == Made::Yes ? std::make_optional(key) : std::nullopt;
        }
        const ssize_t got = ::pread(fd, key.data(), size_t(key.size()), 0);
        if (got == kKeyBytes || got < 0) {
            why = got < 0 ? FileWrite::errorText(errno) : QString();
            ::close(fd);
            return got < 0 ? std::nullopt : std::make_optional(key);
        }
        // A key cut short by an earlier writer is made anew by one program at a time; one that
        // finds it replaced meanwhile reads the new one.
        if (!lock(fd)) {
            why = FileWrite::errorText(errno != 0 ? errno : EWOULDBLOCK);
            ::close(fd);
            return std::nullopt;
        }
        const std::optional<Made> made = FileWrite::isAtItsName(fd, name)
                                             ? std::make_optional(make(path, true, key, why))
                                             : std::nullopt;
        ::close(fd);
        if (made == Made::Yes)
            return key;
        if (made == Made::No)
            return std::nullopt;
    }
    why = QStringLiteral("it changed at every reading");
    return std::nullopt;
}

} // namespace

QString keyFile() {
    return DataRoot::root() + QStringLiteral("/.tavrin-record-key");
}

// Read at every signing, never kept: a key put in place while the program runs (a data root
// restored) signs from then on, as it checks at the next start.
std::optional<QByteArray> sign(const QByteArray& text, QString* error) {
    const QString path = keyFile();
    QString why;
    const std::optional<QByteArray> key = readOrMake(path, why);
    if (!key) {
        if (error)
            *error = QStringLiteral("the key '%1' cannot be read or made: %2").arg(path, why);
        return std::nullopt;
    }
    return QMessageAuthenticationCode::hash(text, *key, QCryptographicHash::Sha256).toHex();
}

} // namespace RecordKey
