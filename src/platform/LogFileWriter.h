#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>

// One append-only log file and the bytes handed over for it that are not in it yet. The thread
// that logs hands bytes over; whichever thread writes them out (the log writer thread, or the
// logging thread itself on Flush) holds the file for that time, so the bytes reach the file in
// the order they were handed over.
//
// A file that was moved or deleted is opened again at its path before the next write. A line
// that a full disk or a crash cut off, in this run or an earlier one, is ended before the next
// one is written, so that no two lines run together.
class LogFileWriter {
public:
    LogFileWriter() = default;
    ~LogFileWriter();
    LogFileWriter(const LogFileWriter&) = delete;
    LogFileWriter& operator=(const LogFileWriter&) = delete;

    // Closes what was open (its bytes written out first) and opens the file at path (its folder
    // must exist); false when it cannot be opened. The path is kept for a later try.
    bool Open(const QString& path);
    // Writes out what was handed over, then closes.
    void Close();
    bool IsOpen() const { return m_fd.load() >= 0; }

    // Hands the bytes over; true when nothing was waiting before them, so that the writer must be
    // woken.
    bool Hand(const QByteArray& bytes);
    qsizetype Waiting() const;
    // What was handed over goes into the file.
    void WritePending();
    // False once for each failure not yet reported (a file that could not be opened, or bytes
    // that did not all reach it; those are dropped).
    bool TakeFailure();

private:
    bool openLocked(const QString& path);
    // The file at the path kept, again; what the writer thread does touches no Qt state.
    bool openLocalPath();
    void closeLocked();
    void writePendingLocked();
    bool stillInPlace() const;
    bool writeOut(const QByteArray& bytes);

    mutable std::mutex m_queueLock; // held while bytes are handed over or taken
    QByteArray m_pending;
    std::mutex m_fileLock;  // held while the file is opened, written or closed
    QByteArray m_localPath; // the path as the system takes it, made once
    std::atomic<int> m_fd{-1};
    bool m_endsInsideLine = false; // the file ends inside a line
    std::atomic<bool> m_unreportedFailure{false};
};
