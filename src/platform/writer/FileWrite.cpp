/*
 * Implements the checked writes over raw descriptors. writeAll writes until every byte is in or an
 * error stops it, and copyInto and appendWhole write through it. Failures come back as errno
 * values, the first one met winning, and errorText turns them into text, naming ENOSPC as a full
 * disk. Descriptors a caller passes in stay the caller's, but each descriptor these functions open
 * themselves (syncFolder's, copyInto's source, appendWhole's) is closed before they return.
 */
#include "FileWrite.h"

#include "FileOwner.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWrite {

QByteArray systemName(const QString& path) {
    return QFile::encodeName(path);
}

qsizetype writeAll(int fd, const QByteArray& data, int* error) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        // An interrupted call wrote nothing, so it is made again; any other failure ends the loop
        // with the count written so far.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (error)
                *error = written < 0 ? errno : EIO;
            break;
        }
        done += written;
    }
    return done;
}

int syncAndClose(int fd) {
    // A file that cannot be synced (a pipe, some file systems) is no failure of its own.
    int error = ::fsync(fd) != 0 && errno != EINVAL ? errno : 0;
    // A failed close counts only when the sync went through, so the error returned is always the
    // first one.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

void syncFolder(const QString& folder) {
    const int fd = ::open(systemName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        syncAndClose(fd);
}

int copyInto(const QString& from, int fd) {
    const int source = ::open(systemName(from).constData(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (source < 0 || ::fstat(source, &status) != 0) {
        const int error = errno;
        if (source >= 0)
            ::close(source);
        return error;
    }
    int error = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Copies in blocks of 1 MiB; a short write sets error through writeAll, which ends the loop.
    while (error == 0) {
        const ssize_t got = ::read(source, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // End of file ends the loop with error still 0; a failed read keeps its errno.
            error = got < 0 ? errno : 0;
            break;
        }
        writeAll(fd, QByteArray::fromRawData(block.constData(), got), &error);
    }
    ::close(source);
    // An existing file's owner and mode are kept exactly, whatever the umask.
    if (error == 0)
        error = FileOwner::takeOver(fd, status, 07777, FileOwner::kRead | FileOwner::kWrite);
    // EINVAL from fsync is passed over here as in syncAndClose.
    if (error == 0 && ::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    return error;
}

bool isAtItsName(int fd, const QByteArray& name) {
    struct stat opened {};
    struct stat named {};
    // lstat does not follow a link, so a link now standing at the name never matches the opened
    // file's device and inode.
    return ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QString errorText(int error) {
    const QString text = QString::fromLocal8Bit(std::strerror(error));
    return error == ENOSPC ? QStringLiteral("the disk is full (%1)").arg(text) : text;
}

bool appendWhole(const QString& path, const QByteArray& record, QString* error) {
    const auto failed = [&](int number) {
        if (error)
            *error = QStringLiteral("Cannot append to '%1': %2").arg(path, errorText(number));
        return false;
    };
    // Shared with other programs that append to the same file, as the file was before.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return failed(errno);
    struct stat before {};
    // The size before the write is taken from the open descriptor so that a record that went in
    // only in part can be cut back to it.
    int number = ::fstat(fd, &before) == 0 ? 0 : errno;
    if (number == 0) {
        if (writeAll(fd, record, &number) != record.size())
            ::ftruncate(fd, before.st_size); // the part that went in comes out again
    }
    if (::close(fd) != 0 && number == 0)
        number = errno;
    // failed stores the reason when error is given and returns false.
    return number == 0 || failed(number);
}

} // namespace FileWrite
