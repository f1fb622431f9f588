/*
 * Cuts a device or an in-memory buffer into lines. fill drops consumed bytes and reads 64 KiB
 * blocks until a line feed follows the next line's start. Next then slices up to that feed, strips
 * carriage returns and refills one reused string.
 */
#include "LogTextLines.h"

bool LogTextLines::AtEnd() {
    if (m_next < m_block.size())
        return false;
    fill();
    return m_next >= m_block.size();
}

void LogTextLines::fill() {
    if (!m_device)
        return;
    // Dropping consumed bytes shifts every offset, so m_blockStart advances and m_scanned moves
    // back by the same amount.
    if (m_next > 0) {
        m_block.remove(0, m_next);
        m_blockStart += m_next;
        m_scanned = std::max<qsizetype>(0, m_scanned - m_next);
        m_next = 0;
    }
    while (!m_failed && m_block.indexOf('\n', m_scanned) < 0) {
        m_scanned = m_block.size();
        const qsizetype before = m_block.size();
        m_block.resize(before + kBlockBytes);
        const qint64 read = m_device->read(m_block.data() + before, kBlockBytes);
        m_block.resize(before + std::max<qint64>(read, 0));
        m_failed = read < 0;
        if (read <= 0)
            return;
    }
}

QStringView LogTextLines::Next() {
    qsizetype end = m_block.indexOf('\n', m_next);
    if (end < 0) {
        fill();
        end = m_block.indexOf('\n', m_next);
    }
    if (end < 0)
        end = m_block.size();
    QByteArrayView bytes = QByteArrayView(m_block).sliced(m_next, end - m_next);
    while (bytes.endsWith('\r'))
        bytes.chop(1);
    // Into the buffer as it stands: its room is kept for the next line.
    m_line.resize(0);
    m_line.append(QLatin1StringView(bytes.data(), bytes.size()));
    m_bytes = bytes;
    if (bytes.contains('\r')) {
        m_line.remove(QLatin1Char('\r'));
        m_bytes = QByteArrayView();
    }
    // The clamp leaves m_next at the block's end after a last line without a feed, so AtEnd then
    // reports the end.
    m_next = std::min(end + 1, m_block.size());
    m_scanned = m_next;
    return m_line;
}
