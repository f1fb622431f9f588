/*
 * Helpers that let tests write files, read them back and steer or inspect their modification
 * times. Reads and writes go through QFile. Times to the nanosecond and the stamp use stat and
 * utimensat directly, because those keep the full tv_nsec. The stamp pairs the inode with the
 * modification time, so a replaced file and a rewritten file both change it. waitUntilSettled
 * spins the event loop until a later write would show in that stamp.
 */
#include "TestFiles.h"

#include "EventLoopWait.h"
#include "FileStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace TestFiles {

QByteArray read(const QString& path) {
    QFile file(path);
    // An unopenable file gives the same empty array as an empty file, so callers cannot tell the
    // two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content) {
    // The parent folders are made first so that a test can name a file deep in a fresh data root.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(time, QFileDevice::FileModificationTime))
        ADD_FAILURE() << "cannot set the time of " << path.toStdString();
}

qint64 modifiedNs(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        ADD_FAILURE() << "no file " << path.toStdString();
    // When stat fails, the zero-initialised struct makes this return 0 after the failure is
    // recorded.
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

void setModifiedNs(const QString& path, qint64 nanoseconds) {
    // The first entry is the access time and UTIME_OMIT leaves it as it is. For
    // 1'700'000'000'123'456'789 ns the second entry becomes {1700000000, 123456789}.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(nanoseconds / 1'000'000'000), nanoseconds % 1'000'000'000}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        ADD_FAILURE() << "cannot set the time of " << path.toStdString();
}

QByteArray stamp(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // An inode of 42 with a modification time of 1700000000 s and 250 ns gives "42
    // 1700000000.250". The nanoseconds are written without padding.
    return QByteArray::number(qulonglong(status.st_ino)) + ' ' +
           QByteArray::number(qlonglong(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qlonglong(status.st_mtim.tv_nsec));
}

void waitUntilSettled(const QString& path) {
    const bool settled = RunEventLoopUntil(
        [&] {
            const std::optional<FileStamp> stamp = FileStamp::Of(path);
            // A file that has gone counts as settled, and so does a wait that succeeds within 5000
            // ms.
            return !stamp || !stamp->MayChangeUnseenAfter(FileStamp::ClockNs());
        },
        5000);
    if (!settled)
        ADD_FAILURE() << "the clock of the file system did not move on past " << path.toStdString();
}

} // namespace TestFiles
