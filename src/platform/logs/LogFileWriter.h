#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <mutex>

// One append-only log file, shared by the thread that logs and the log retry thread. Bytes are
// written into the file by the call that hands them over, so that they are the kernel's when it
// returns: a crash, an abort or a kill of the process right after loses none of them.
//
// Bytes the disk refuses (full, gone, a file that cannot be opened) wait in memory in their
// order, up to kMaxWaitingBytes, and go into the file ahead of the next bytes or when the retry
// thread tries them again; bytes that would pass that bound are kept aside at once
// (UnwrittenLines), as are those still waiting at the close.
//
// A file that was moved or deleted is opened again at its path: its path is looked at before a
// write at most every kPlaceCheckMs, as a look costs more than the write. The lines of that time
// go with the file, as they would had it been moved or deleted a moment later. A line that an
// earlier run left cut off is ended before the next one is written, so that no two lines run
// together.
class LogFileWriter {
public:
    static constexpr qsizetype kMaxWaitingBytes = 4 * 1024 * 1024;
    static constexpr int kPlaceCheckMs = 10;

    LogFileWriter() = default;
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Tries the waiting bytes in the file that was open and closes it; the next write opens the
    // file at path, and what still waits goes there.
    void Open(const QString& path);
    // Tries the waiting bytes once more and closes; what still waits is kept where the account
    // can write (UnwrittenLines).
    void Close();

    // True when the bytes, and every byte waiting before them, are in the file.
    bool Write(const QByteArray& bytes);
    // True when no byte waits any more.
    bool WriteWaiting();
    // The system's error number of the last refusal.
    int LastError();

private:
    bool writeWaitingLocked();
    // The part of bytes that went into the file; the rest is left to the caller.
    qsizetype writeLocked(const QByteArray& bytes, bool lookAtPlace);
    bool openLocked();
    void closeLocked();
    bool placeCheckDue();
    bool stillInPlace() const;
    void keepWaiting(const QByteArray& bytes);
    QString path() const;

    std::mutex m_lock;
    QByteArray m_localPath; // the path as the system takes it, made once
    int m_fd = -1;
    bool m_endsInsideLine = false; // the file was found ending inside a line
    std::int64_t m_placeCheckedNs = 0;
    QByteArray m_waiting;
    int m_lastError = 0;
};
