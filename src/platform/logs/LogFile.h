#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class LogFileWriter;

// An append-only log file kept open between lines. Each line is written into the file by the
// call that logs it, so that it is the kernel's when the call returns: a crash, an abort or a
// kill of the process right after, or a thread that never returns to its event loop, loses no
// line. The write goes to the kernel's page cache; it waits for the disk only where the kernel
// holds back a process that writes faster than the disk takes it.
//
// Lines the disk refuses wait in memory (LogFileWriter) and go in ahead of the next line, or
// when the log retry thread tries them again (LogRetryThread), every call that leaves its line
// out of the file saying so.
//
// The file is opened again when its path changes (a new day) or when it was moved or deleted.
// Lines end with CR LF.
//
// Lines are logged from one thread (the main thread).
class LogFile {
public:
    LogFile();
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Writes the bytes into the file at path (its folder must exist). False when they, or lines
    // before them, are not in it (yet): they wait.
    bool Append(const QString& path, const QByteArray& bytes);
    // Tries the lines that wait, now, on this thread; false when some still wait.
    bool Flush();
    // Why the last line was refused, in the system's words.
    QString Refusal() const;
    // Flushes and closes; the next line opens the file again.
    void Close();

private:
    QString m_path;
    std::shared_ptr<LogFileWriter> m_file;
};
