#include "ConnectionLogText.h"

void ConnectionLogText::Append(const QString& entry) {
    m_buffer += entry;
    if (m_buffer.size() - m_start > m_limit) {
        // The last limit characters, and of these everything up to and including the first
        // CR LF (else the first CR).
        m_start = m_buffer.size() - m_limit;
        qsizetype cut = m_buffer.indexOf(QLatin1String("\r\n"), m_start);
        if (cut >= 0) {
            m_start = cut + 2;
        } else {
            cut = m_buffer.indexOf(QLatin1Char('\r'), m_start);
            if (cut >= 0)
                m_start = cut + 1;
        }
    }
    if (m_start > m_limit) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
}

void ConnectionLogText::Clear() {
    m_buffer.clear();
    m_start = 0;
}
