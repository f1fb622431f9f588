#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

class AdLogViewerRows;

// Reads a log file into the viewer's rows a slice at a time, so that no file holds the window
// for long: lines are cut at line feeds with carriage returns dropped, one byte a character, as
// the log's line reader cuts them. A line longer than kLongestLine is kept to that length, its
// rest passed over. Each timed line whose time is later than the one before shows its time;
// an empty line starts the times again.
class AdLogViewerReader {
public:
    static constexpr qsizetype kLongestLine = 2048;

    // startTime: the first row timed at or after it is the start row.
    AdLogViewerReader(const QString& path, float startTime);

    bool Open();
    enum class Step { More, Done, Failed };
    // Reads on into the rows until the file ends or the milliseconds are up.
    Step ReadFor(int milliseconds, AdLogViewerRows& rows);
    // The start row, from 0; -1 while none has been found.
    int StartRow() const { return m_startRow; }

private:
    static constexpr qint64 kBlockBytes = 64 * 1024;

    // Takes the bytes of the block from m_at to end into the line; false once it is full.
    void takeIntoLine(qsizetype end);
    void endLine(AdLogViewerRows& rows);

    QFile m_file;
    float m_startTime;
    QByteArray m_block;
    qsizetype m_at = 0;
    QByteArray m_line; // the line read so far, up to one byte beyond the longest kept
    bool m_lineStarted = false;
    QString m_text; // the line as text, its buffer used again
    float m_previousTime = -1.0f;
    int m_rows = 0;
    int m_startRow = -1;
};
