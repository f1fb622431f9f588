/*
 * Two locks split the work: Hand and Waiting touch only the pending bytes under the queue lock, so
 * the logging thread never waits on the disk, while Open, Close and WritePending hold the file
 * lock and take the whole pending buffer in one swap. Before each write the open descriptor is
 * checked against the path and the file opened again if it moved. A line left unfinished gets a
 * CRLF before the next bytes. Failures only set a flag that TakeFailure reads and clears.
 */
#include "LogFileWriter.h"

#include "FileWrite.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

LogFileWriter::~LogFileWriter() {
    Close();
}

bool LogFileWriter::Open(const QString& path) {
    const std::lock_guard file(m_fileLock);
    writePendingLocked();
    closeLocked();
    return openLocked(path);
}

void LogFileWriter::Close() {
    const std::lock_guard file(m_fileLock);
    writePendingLocked();
    closeLocked();
}

bool LogFileWriter::Hand(const QByteArray& bytes) {
    const std::lock_guard queue(m_queueLock);
    const bool wasEmpty = m_pending.isEmpty();
    m_pending += bytes;
    return wasEmpty;
}

qsizetype LogFileWriter::Waiting() const {
    const std::lock_guard queue(m_queueLock);
    return m_pending.size();
}

void LogFileWriter::WritePending() {
    const std::lock_guard file(m_fileLock);
    writePendingLocked();
}

bool LogFileWriter::TakeFailure() {
    // exchange reads and clears in one step, so each failure is taken once; several failures
    // before a take count as one.
    return !m_unreportedFailure.exchange(false);
}

bool LogFileWriter::openLocked(const QString& path) {
    m_localPath = QFile::encodeName(path);
    return openLocalPath();
}

bool LogFileWriter::openLocalPath() {
    // Read as well, for its last character.
    const int fd = ::open(m_localPath.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_unreportedFailure = true;
        return false;
    }
    // An earlier run may have been cut off in the middle of a line.
    struct stat status {};
    char last = '\n';
    // pread reads the last byte without moving the offset; an empty file or a failed fstat counts
    // as ending on a line.
    m_endsInsideLine = ::fstat(fd, &status) == 0 && status.st_size > 0 &&
                       ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
    m_fd = fd;
    return true;
}

void LogFileWriter::closeLocked() {
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void LogFileWriter::writePendingLocked() {
    QByteArray bytes;
    {
        const std::lock_guard queue(m_queueLock);
        // Only the swap holds the queue lock, so Hand can go on adding while these bytes are
        // written.
        bytes.swap(m_pending);
    }
    if (bytes.isEmpty() || m_localPath.isEmpty())
        return;
    if (!stillInPlace()) {
        closeLocked();
        if (!openLocalPath())
            return; // the bytes are lost; the failure is reported
    }
    if (!writeOut(bytes))
        m_unreportedFailure = true;
}

bool LogFileWriter::stillInPlace() const {
    struct stat open {};
    struct stat named {};
    // Same inode and device for the open descriptor and for what the path names now; a renamed or
    // deleted file fails this.
    return m_fd >= 0 && ::fstat(m_fd, &open) == 0 && ::stat(m_localPath.constData(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

bool LogFileWriter::writeOut(const QByteArray& bytes) {
    const QByteArray whole = m_endsInsideLine ? kLineEnd + bytes : bytes;
    const qsizetype written = FileWrite::writeAll(m_fd, whole);
    // A short write keeps the state of the last byte that got out, so a line it cut off is ended
    // before the next write.
    if (written > 0)
        m_endsInsideLine = whole.at(written - 1) != '\n';
    return written == whole.size();
}
