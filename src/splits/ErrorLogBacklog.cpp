#include "ErrorLogBacklog.h"

#include "FileWrite.h"

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

bool ErrorLogBacklog::Append(const QString& path, const QString& line) {
    Line entry{path, line.toLatin1() + kLineEnd};
    if (WriteWaiting() && FileWrite::appendWhole(entry.Path, entry.Bytes))
        return true;
    if (Waiting() < kMaxLines)
        m_waiting.push_back(std::move(entry));
    else
        ++m_lost;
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
