/*
 * Builds and recognizes the names of the writer's own files, and opens or tries those files under
 * flock. A name is the path or folder, the mark, the kind's word and a 24-digit hex id; kindOf()
 * accepts only that shape, so a clear-up lists nothing else, and withIdOf() swaps the kind to
 * reach the sibling with the same id. create() makes a fresh file and holds it locked; take()
 * tries the lock on a file someone else made, and winning it means its maker no longer holds it.
 * Held owns each descriptor and closes it, giving up the lock, when it goes.
 */
#include "WriterFiles.h"

#include "FileWrite.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WriterFiles {
namespace {

constexpr int kNameAttempts = 100;
const QLatin1String kMark("~tavrin-");

// Work is also what any value outside the listed enumerators maps to.
QLatin1String kindText(Kind kind) {
    switch (kind) {
    case Kind::New:
        return QLatin1String("new");
    case Kind::Old:
        return QLatin1String("old");
    case Kind::Group:
        return QLatin1String("group");
    case Kind::Work:
        break;
    }
    return QLatin1String("work");
}

// 96 random bits: no two files ever meet, and no person types such a name.
QString uniqueId() {
    // Sixty-four bits as 16 hex digits, then 32 bits as 8, both zero-padded: always 24 lowercase
    // hex digits, the length kindOf() requires.
    QRandomGenerator* random = QRandomGenerator::global();
    return QStringLiteral("%1%2")
        .arg(random->generate64(), 16, 16, QLatin1Char('0'))
        .arg(random->generate(), 8, 16, QLatin1Char('0'));
}

QString markedName(Kind kind) {
    return kMark + kindText(kind) + QLatin1Char('-') + uniqueId();
}

} // namespace

QString besideName(const QString& path, Kind kind) {
    return path + QLatin1Char('.') + markedName(kind);
}

QString recordName(const QString& folder) {
    // The leading dot makes the record a hidden file.
    return folder + QStringLiteral("/.") + markedName(Kind::Group);
}

QString workName(const QString& folder, const QString& extension) {
    return folder + QStringLiteral("/.") + markedName(Kind::Work) + QLatin1Char('.') + extension;
}

std::optional<Kind> kindOf(const QString& fileName) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:.*\\.)?~tavrin-(new|old|group|work)-[0-9a-f]{24}(\\.[0-9A-Za-z]{1,8})?$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QString kind = match.captured(1);
    // A work name must carry an extension and no other kind may: a work name with no extension, or
    // a new name ending ".txt", gives nothing.
    const bool extended = match.hasCaptured(2);
    for (const Kind candidate : {Kind::New, Kind::Old, Kind::Group, Kind::Work}) {
        if (kind == kindText(candidate) && extended == (candidate == Kind::Work))
            return candidate;
    }
    return std::nullopt;
}

QString withIdOf(const QString& besideName, Kind kind) {
    // Both are searched from the end, so the kind between the last mark and the last '-' is
    // swapped and "-<id>" kept. A name without the mark gives an empty string.
    const qsizetype mark = besideName.lastIndexOf(kMark);
    const qsizetype id = besideName.lastIndexOf(QLatin1Char('-'));
    if (mark < 0 || id < mark)
        return QString();
    return besideName.left(mark) + kMark + kindText(kind) + besideName.mid(id);
}

Held::~Held() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Held& Held::operator=(Held&& other) noexcept {
    if (this != &other) {
        // Its own descriptor is closed first, giving up its lock; a move into itself changes
        // nothing.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

// The caller owns the descriptor from now on; the destructor no longer closes it.
int Held::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

Held create(const std::function<QString()>& nextName, int flags, mode_t mode, QString& path,
            int& error) {
    // Starting at EEXIST lets the loop begin. It goes on while a name was taken, or while a made
    // file was found locked or unlinked (error stays EEXIST). Any other open error ends it, with
    // errno kept. After 100 names the result is unheld and error is EEXIST.
    error = EEXIST;
    for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
        path = nextName();
        // O_EXCL with O_CREAT fails on anything already at the name, a link included, so an
        // existing file is never opened.
        Held made(::open(FileWrite::systemName(path).constData(),
                         flags | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!made.isHeld()) {
            error = errno;
            continue;
        }
        // A clear-up that found the file before its lock took it and removes it: another name.
        if (::flock(made.fd(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        // A link count of zero means the file was unlinked before its lock was held: it has no
        // name left, so another name is made.
        struct stat status {};
        if (::fstat(made.fd(), &status) == 0 && status.st_nlink == 0)
            continue;
        // Where the file system keeps no locks the file is made unlocked: nothing better exists.
        error = 0;
        // Error becomes 0 only here, on success.
        return made;
    }
    return Held();
}

Use take(const QString& path, Held& held) {
    // O_NOFOLLOW makes a link at the name fail to open (Unknown) instead of being followed.
    // O_NONBLOCK keeps a FIFO from blocking the open; the S_ISREG check then rejects it.
    Held opened(::open(FileWrite::systemName(path).constData(),
                       O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!opened.isHeld())
        return errno == ENOENT ? Use::Gone : Use::Unknown;
    struct stat file {};
    if (::fstat(opened.fd(), &file) != 0 || !S_ISREG(file.st_mode))
        return Use::Unknown;
    if (::flock(opened.fd(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Use::InUse : Use::Unknown;
    // Its writer removed it between the open and the lock.
    if (::fstat(opened.fd(), &file) != 0 || file.st_nlink == 0)
        return Use::Gone;
    // Only on Left is held replaced; on every other result it keeps what it had, and opened is
    // closed on return.
    held = std::move(opened);
    return Use::Left;
}

} // namespace WriterFiles
