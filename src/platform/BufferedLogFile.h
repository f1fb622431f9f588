#pragma once

#include <QByteArray>
#include <QString>

// An append-only log file kept open between lines. Lines gather in memory and reach the file
// once 64 KiB have gathered, at the latest a second after they were added, at Flush and when
// the process ends: opening and closing the file for every line cost more than all else on a
// busy link. A crash loses at most the last second.
//
// The file is opened again when its path changes (a new day) or when it was moved or deleted.
// A line that a full disk or a crash cut off, in this run or an earlier one, is ended before
// the next line is written, so that no two lines run together. Lines end with CR LF.
//
// For the main thread only.
class BufferedLogFile {
public:
    static constexpr qsizetype kGatherBytes = 64 * 1024;
    static constexpr qint64 kFlushIntervalMs = 1000;

    BufferedLogFile();
    ~BufferedLogFile();
    BufferedLogFile(const BufferedLogFile&) = delete;
    BufferedLogFile& operator=(const BufferedLogFile&) = delete;

    // Adds the bytes for the file at path (its folder must exist). False when the file cannot be
    // opened, or once when what was last written out did not all reach it (what did not is
    // dropped).
    bool Append(const QString& path, const QByteArray& bytes);
    // Writes out what has gathered; false when some of it, or of what was written out before
    // and not yet reported, did not reach the file.
    bool Flush();
    // Flushes and closes; the next line opens the file again.
    void Close();
    const QString& Path() const { return m_path; }

    // Every log file of the process.
    static void FlushAll();

private:
    bool open(const QString& path);
    void closeFile();
    bool stillInPlace() const;
    void writePending();
    bool writeOut();
    // False once for each failure not yet reported.
    bool takeFailure();

    QString m_path;
    int m_fd = -1;
    QByteArray m_pending;
    // The file ends inside a line.
    bool m_endsInsideLine = false;
    bool m_unreportedFailure = false;
    qint64 m_firstPendingMs = 0;
};
