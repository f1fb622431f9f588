/*
 * Writes log bytes straight to a file descriptor under one mutex, which the logging thread and the
 * retry thread share. Write first drains m_waiting, then writes the new bytes through writeLocked,
 * which reopens a closed or moved file and ends a line an earlier run left cut off. Any tail that
 * did not go in is queued by keepWaiting, which sends everything aside to UnwrittenLines once the
 * queue would pass kMaxWaitingBytes.
 */
#include "LogFileWriter.h"

#include "FileWrite.h"
#include "ThreadHandOff.h"
#include "UnwrittenLines.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

LogFileWriter::~LogFileWriter() {
    Close();
}

void LogFileWriter::Open(const QString& path) {
    const ThreadHandOff::OrderedLock lock(m_lock);
    if (!m_waiting.isEmpty())
        writeWaitingLocked();
    // Only the path is stored here. The file at the new path opens on the next write, so a path
    // that cannot be opened shows up as a refused write.
    closeLocked();
    m_localPath = QFile::encodeName(path);
}

void LogFileWriter::Close() {
    const ThreadHandOff::OrderedLock lock(m_lock);
    if (!m_waiting.isEmpty() && !writeWaitingLocked()) {
        UnwrittenLines::Keep(path(), m_waiting);
        m_waiting.clear();
    }
    closeLocked();
}

bool LogFileWriter::Write(const QByteArray& bytes) {
    const ThreadHandOff::OrderedLock lock(m_lock);
    // Nothing overtakes the bytes that wait.
    if (!m_waiting.isEmpty() && !writeWaitingLocked()) {
        keepWaiting(bytes);
        return false;
    }
    const qsizetype written = writeLocked(bytes, placeCheckDue());
    if (written == bytes.size())
        return true;
    // A partial write keeps only its tail: of 100 bytes, 60 written leave the last 40 waiting, so
    // bytes never reach the file out of order.
    keepWaiting(bytes.sliced(written));
    return false;
}

bool LogFileWriter::WriteWaiting() {
    const ThreadHandOff::OrderedLock lock(m_lock);
    return m_waiting.isEmpty() || writeWaitingLocked();
}

bool LogFileWriter::writeWaitingLocked() {
    // Waiting bytes always have the place looked at, so a retry after a move or delete goes to a
    // file reopened at the path.
    m_waiting.remove(0, writeLocked(m_waiting, true));
    return m_waiting.isEmpty();
}

qsizetype LogFileWriter::writeLocked(const QByteArray& bytes, bool lookAtPlace) {
    if (m_fd < 0 || (lookAtPlace && !stillInPlace())) {
        closeLocked();
        if (!openLocked()) {
            m_lastError = errno;
            return 0;
        }
    }
    if (m_endsInsideLine) {
        if (FileWrite::writeAll(m_fd, kLineEnd, &m_lastError) != kLineEnd.size())
            return 0;
        m_endsInsideLine = false;
    }
    return FileWrite::writeAll(m_fd, bytes, &m_lastError);
}

int LogFileWriter::LastError() {
    const ThreadHandOff::OrderedLock lock(m_lock);
    return m_lastError;
}

bool LogFileWriter::openLocked() {
    if (m_localPath.isEmpty())
        return false;
    // Read as well, for its last character.
    const int fd = ::open(m_localPath.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // An earlier run may have been cut off in the middle of a line.
    struct stat status {};
    char last = '\n';
    // The flag is set only when a last byte is read and is not a newline. An empty file, or a
    // failed stat or read, counts as ending at a line end, because last starts as a newline.
    m_endsInsideLine = ::fstat(fd, &status) == 0 && status.st_size > 0 &&
                       ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
    m_fd = fd;
    return true;
}

void LogFileWriter::closeLocked() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LogFileWriter::placeCheckDue() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    // Uses the steady clock, so wall-clock changes do not shift the look. m_placeCheckedNs starts
    // at 0, so the first write always looks.
    if (now - m_placeCheckedNs < std::int64_t(kPlaceCheckMs) * 1'000'000)
        return false;
    m_placeCheckedNs = now;
    return true;
}

bool LogFileWriter::stillInPlace() const {
    struct stat open {};
    struct stat named {};
    // The same inode and device mean the name still leads to the open file. A failed stat, as for
    // a deleted file, counts as moved.
    return m_fd >= 0 && ::fstat(m_fd, &open) == 0 && ::stat(m_localPath.constData(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

void LogFileWriter::keepWaiting(const QByteArray& bytes) {
    if (m_waiting.size() + bytes.size() <= kMaxWaitingBytes) {
        m_waiting += bytes;
        return;
    }
    // Memory holds no more: what waits goes aside with these, in their order, not dropped.
    UnwrittenLines::Keep(path(), m_waiting + bytes);
    m_waiting.clear();
}

QString LogFileWriter::path() const {
    return QFile::decodeName(m_localPath);
}
