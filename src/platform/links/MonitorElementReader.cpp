#include "MonitorElementReader.h"

#include "TypedInput.h"

namespace {

const QString kStart = QStringLiteral("<Control ");
const QString kEnd = QStringLiteral("/>");
// As much of a dropped element as its log entry shows.
constexpr qsizetype kDroppedHead = 64;

LineFramer::Piece dropped(const QString& element, qsizetype length) {
    return {element.left(kDroppedHead), true, length};
}

} // namespace

MonitorElementReader::MonitorElementReader(Qt::CaseSensitivity letterCase)
    : m_letterCase(letterCase) {}

MonitorElementReader::Taken MonitorElementReader::Take(const QString& data) {
    AppendTypedInput(m_buffer, data);
    Taken taken;
    while (!m_skipping || skipOverLong(taken)) {
        dropNoise(taken);
        if (takeRun(taken))
            continue;
        if (m_buffer.size() <= kMaxElement)
            break;
        if (m_buffer.startsWith(kStart, m_letterCase)) {
            // Its end has not come within the bound: the rest of it goes as it comes.
            m_skipped = dropped(m_buffer, kStart.size());
            m_skipping = true;
            m_buffer.remove(0, kStart.size());
        } else {
            // No element starts in it: only what may be the beginning of one stays.
            const qsizetype keep = kStart.size() - 1;
            taken.noise += m_buffer.left(m_buffer.size() - keep);
            m_buffer.remove(0, m_buffer.size() - keep);
        }
    }
    return taken;
}

bool MonitorElementReader::skipOverLong(Taken& taken) {
    const qsizetype end = m_buffer.indexOf(kEnd);
    if (end < 0) {
        // Its "/>" may come split over two pieces.
        const bool halfEnd = m_buffer.endsWith(QLatin1Char('/'));
        m_skipped.length += m_buffer.size() - (halfEnd ? 1 : 0);
        m_buffer = halfEnd ? QStringLiteral("/") : QString();
        return false;
    }
    m_skipped.length += end + kEnd.size();
    taken.overLong.append(m_skipped);
    m_buffer.remove(0, end + kEnd.size());
    m_skipping = false;
    return true;
}

void MonitorElementReader::dropNoise(Taken& taken) {
    // Left in front, it would keep every later element from being taken.
    const qsizetype start = m_buffer.indexOf(kStart, 0, m_letterCase);
    if (start <= 0)
        return;
    taken.noise += m_buffer.left(start);
    m_buffer.remove(0, start);
}

bool MonitorElementReader::takeRun(Taken& taken) {
    if (!m_buffer.startsWith(kStart, m_letterCase))
        return false;
    if (m_buffer.endsWith(kEnd)) {
        split(m_buffer, taken);
        m_buffer.clear();
        return true;
    }
    // Past the bound, the whole elements go out before the unfinished one is looked at.
    const qsizetype last = m_buffer.size() > kMaxElement ? m_buffer.lastIndexOf(kEnd) : -1;
    if (last < 0)
        return false;
    split(m_buffer.left(last + kEnd.size()), taken);
    m_buffer.remove(0, last + kEnd.size());
    return true;
}

void MonitorElementReader::split(const QString& run, Taken& taken) const {
    qsizetype from = 0;
    for (qsizetype at = run.indexOf(kEnd); at >= 0; at = run.indexOf(kEnd, from)) {
        if (at + kEnd.size() - from > kMaxElement)
            taken.overLong.append(dropped(run.mid(from, kDroppedHead), at + kEnd.size() - from));
        else
            taken.elements.append(run.mid(from, at - from));
        from = at + kEnd.size();
    }
}
