#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class LogFileWriter;

// An append-only log file kept open between lines. Lines are handed to the process's log writer
// thread (LogWriterThread), which puts them into the file within a few milliseconds, whether
// or not the thread that logs them ever returns to its event loop: a user-interface thread that
// hangs, and a kill after it, lose no line that was logged more than that long before. Lines
// that the writer has not taken yet gather in memory; past kMaxWaitingBytes the logging thread
// writes them out itself, so that a slow disk holds the logging thread back instead of filling
// the memory.
//
// The file is opened again when its path changes (a new day) or when it was moved or deleted.
// A line that a full disk or a crash cut off, in this run or an earlier one, is ended before
// the next line is written, so that no two lines run together. Lines end with CR LF.
//
// Lines are logged from one thread (the main thread).
class BufferedLogFile {
public:
    static constexpr qsizetype kMaxWaitingBytes = 4 * 1024 * 1024;

    BufferedLogFile();
    ~BufferedLogFile();
    BufferedLogFile(const BufferedLogFile&) = delete;
    BufferedLogFile& operator=(const BufferedLogFile&) = delete;

    // Hands the bytes over for the file at path (its folder must exist). False when the file
    // cannot be opened, or once when what was written out before did not all reach it (what did
    // not is dropped).
    bool Append(const QString& path, const QByteArray& bytes);
    // Writes out, on this thread, what was handed over; false when some of it, or of what was
    // written out before and not yet reported, did not reach the file.
    bool Flush();
    // Flushes and closes; the next line opens the file again.
    void Close();
    const QString& Path() const { return m_path; }

    // Every log file of the process, written out on this thread.
    static void FlushAll();

private:
    QString m_path;
    std::shared_ptr<LogFileWriter> m_file;
};
