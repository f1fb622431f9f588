#include "FileWrite.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileWrite {

qsizetype writeAll(int fd, const QByteArray& data, int* error) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written =
            ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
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
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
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
    int number = ::fstat(fd, &before) == 0 ? 0 : errno;
    if (number == 0) {
        if (writeAll(fd, record, &number) != record.size())
            ::ftruncate(fd, before.st_size); // the part that went in comes out again
    }
    if (::close(fd) != 0 && number == 0)
        number = errno;
    return number == 0 || failed(number);
}

} // namespace FileWrite
