#include "BufferedLogFile.h"

#include "Clock.h"
#include "FileWrite.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

std::vector<BufferedLogFile*>& openFiles() {
    static std::vector<BufferedLogFile*> files;
    return files;
}

bool& flushScheduled() {
    static bool scheduled = false;
    return scheduled;
}

void scheduleFlush() {
    if (flushScheduled() || !QCoreApplication::instance())
        return;
    flushScheduled() = true;
    QTimer::singleShot(BufferedLogFile::kFlushIntervalMs, QCoreApplication::instance(),
                       &BufferedLogFile::FlushAll);
}

} // namespace

BufferedLogFile::BufferedLogFile() {
    openFiles().push_back(this);
}

BufferedLogFile::~BufferedLogFile() {
    Close();
    auto& files = openFiles();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

void BufferedLogFile::FlushAll() {
    flushScheduled() = false;
    for (BufferedLogFile* file : openFiles())
        file->writePending();
}

bool BufferedLogFile::Append(const QString& path, const QByteArray& bytes) {
    if (path != m_path) {
        Close();
        if (!open(path))
            return false;
    } else if (m_fd < 0 && !open(path)) {
        return false;
    }
    if (m_pending.isEmpty()) {
        m_firstPendingMs = Clock::monotonicMs();
        scheduleFlush();
    }
    m_pending += bytes;
    // A thread that never returns to its event loop still writes out every second.
    if (m_pending.size() >= kGatherBytes ||
        Clock::monotonicMs() - m_firstPendingMs >= kFlushIntervalMs)
        return Flush();
    return takeFailure();
}

bool BufferedLogFile::Flush() {
    writePending();
    return takeFailure();
}

bool BufferedLogFile::takeFailure() {
    const bool failed = m_unreportedFailure;
    m_unreportedFailure = false;
    return !failed;
}

void BufferedLogFile::writePending() {
    if (m_pending.isEmpty())
        return;
    if (!stillInPlace()) {
        closeFile();
        if (!open(m_path)) {
            m_pending.clear();
            return;
        }
    }
    if (!writeOut())
        m_unreportedFailure = true;
    m_pending.clear();
}

void BufferedLogFile::Close() {
    if (m_fd >= 0)
        Flush();
    closeFile();
    m_path.clear();
    m_pending.clear();
}

bool BufferedLogFile::open(const QString& path) {
    m_path = path;
    // Read as well, for its last character.
    m_fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_unreportedFailure = true;
        return false;
    }
    // An earlier run may have been cut off in the middle of a line.
    struct stat status {};
    char last = '\n';
    m_endsInsideLine = ::fstat(m_fd, &status) == 0 && status.st_size > 0 &&
                       ::pread(m_fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
    return true;
}

void BufferedLogFile::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool BufferedLogFile::stillInPlace() const {
    struct stat open {};
    struct stat named {};
    return m_fd >= 0 && ::fstat(m_fd, &open) == 0 &&
           ::stat(QFile::encodeName(m_path).constData(), &named) == 0 &&
           open.st_ino == named.st_ino && open.st_dev == named.st_dev;
}

bool BufferedLogFile::writeOut() {
    const QByteArray bytes = m_endsInsideLine ? kLineEnd + m_pending : m_pending;
    const qsizetype written = FileWrite::writeAll(m_fd, bytes);
    if (written > 0)
        m_endsInsideLine = bytes.at(written - 1) != '\n';
    return written == bytes.size();
}
