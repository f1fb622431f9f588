#pragma once

#include <QString>

// One connection's own traffic log: its last characters up to a limit, starting after the first
// line end that the cut leaves (so with a whole entry), as if the oldest text were dropped after
// every entry. The text dropped is only moved out in large steps: a busy link would otherwise
// move the whole log for each line.
class ConnectionLogText {
public:
    explicit ConnectionLogText(qsizetype limit) : m_limit(limit) {}

    void Append(const QString& entry);
    QString Text() const { return m_buffer.mid(m_start); }
    bool IsEmpty() const { return m_start == m_buffer.size(); }
    void Clear();

private:
    qsizetype m_limit;
    QString m_buffer;
    qsizetype m_start = 0; // where the log starts in the buffer
};
