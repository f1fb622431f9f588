#pragma once

#include <QByteArray>
#include <QString>

#include <deque>

// The lines of a split's error log that the disk refused, kept in memory in their order and
// written out, before anything newer, as soon as the disk takes them again: a reconcile record
// that the full disk refused is kept in the error log even when that log is on the same disk.
// At most kMaxLines wait; a line past that sends them all, in their order, where the account
// can write (UnwrittenLines), as the program's end does with those still waiting: none is
// dropped.
class ErrorLogBacklog {
public:
    static constexpr qsizetype kMaxLines = 10000;

    ErrorLogBacklog() = default;
    ~ErrorLogBacklog();
    ErrorLogBacklog(const ErrorLogBacklog&) = delete;
    ErrorLogBacklog& operator=(const ErrorLogBacklog&) = delete;

    // Writes what waits, then the line; what does not go in waits (the line too). True when
    // the line went in. record: the line holds an as-run record.
    bool Append(const QString& path, const QString& line, bool record = false);
    // Writes what waits, oldest first, until one does not go in; true when none waits any more.
    bool WriteWaiting();
    // Writes what waits; what still does not go in is kept where the account can write.
    void WriteOrKeepAside();
    qsizetype Waiting() const { return qsizetype(m_waiting.size()); }
    // Lines kept aside, not in their log, so far.
    qsizetype KeptAside() const { return m_keptAside; }

private:
    struct Line {
        QString Path;
        QByteArray Bytes;
        bool Record = false;
    };
    void keepAside();

    std::deque<Line> m_waiting;
    qsizetype m_keptAside = 0;
};
