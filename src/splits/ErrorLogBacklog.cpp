/*
 * Keeps error-log lines the disk refused and writes them out oldest first, before any newer line,
 * so each log keeps its order. Past kMaxLines, or at destruction when writing still fails, the
 * waiting lines go to UnwrittenLines.
 */
#include "ErrorLogBacklog.h"

#include "FileWrite.h"
#include "UnwrittenLines.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

ErrorLogBacklog::~ErrorLogBacklog() {
    WriteOrKeepAside();
}

bool ErrorLogBacklog::Append(const QString& path, const QString& line, bool record) {
    Line entry{path, line.toLatin1() + kLineEnd, record};
    // The new line is written only once nothing older waits; otherwise it joins the back of the
    // queue, behind the older lines.
    if (WriteWaiting() && FileWrite::appendWhole(entry.Path, entry.Bytes))
        return true;
    m_waiting.push_back(std::move(entry));
    if (Waiting() > kMaxLines)
        keepAside();
    return false;
}

bool ErrorLogBacklog::WriteWaiting() {
    while (!m_waiting.empty()) {
        const Line& oldest = m_waiting.front();
        if (!FileWrite::appendWhole(oldest.Path, oldest.Bytes))
            return false;
        m_waiting.pop_front();
    }
    return true;
}

void ErrorLogBacklog::WriteOrKeepAside() {
    if (!WriteWaiting())
        keepAside();
}

// The lines of one log in a row go aside together, in their order.
void ErrorLogBacklog::keepAside() {
    while (!m_waiting.empty()) {
        const QString path = m_waiting.front().Path;
        QByteArray bytes;
        qsizetype records = 0;
        // Only consecutive entries of one path are joined, so a path that comes back later gets a
        // second Keep call and the overall order is kept.
        while (!m_waiting.empty() && m_waiting.front().Path == path) {
            bytes += m_waiting.front().Bytes;
            records += m_waiting.front().Record ? 1 : 0;
            m_waiting.pop_front();
            ++m_keptAside;
        }
        UnwrittenLines::Keep(path, bytes, records);
    }
}
