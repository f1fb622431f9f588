#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

// The lines of a split's error log that the disk refused, kept in memory in their order and
// written out, before anything newer, as soon as the disk takes them again: a reconcile record
// that the full disk refused is kept in the error log even when that log is on the same disk.
// At most kMaxLines wait; once that many do, newer lines are lost and the oldest kept.
class ErrorLogBacklog {
public:
    static constexpr qsizetype kMaxLines = 10000;

    // Writes what waits, then the line; what does not go in waits (the line too, where there
    // is room). True when the line went in.
    bool Append(const QString& path, const QString& line);
    // Writes what waits, oldest first, until one does not go in; true when none waits any more.
    bool WriteWaiting();
    qsizetype Waiting() const { return qsizetype(m_waiting.size()); }
    // Lines lost because too many waited.
    qsizetype Lost() const { return m_lost; }

private:
    struct Line {
        QString Path;
        QByteArray Bytes;
    };
    std::deque<Line> m_waiting;
    qsizetype m_lost = 0;
};
