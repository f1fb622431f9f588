/*
 * Frames received text in two passes over each piece. The first pass turns line ends into CR,
 * joins a CR LF split across pieces through m_lastWasCR and carries out backspaces. The second
 * pass cuts lines at CR. A line over the limit switches the framer into discarding, which only
 * counts characters until the next CR, when endLine reports the head and length.
 */
#include "LineFramer.h"

#include "LinkChannel.h"

namespace {
constexpr QChar kCR(13);
constexpr QChar kLF(10);
constexpr QChar kBackspace(8);
constexpr qsizetype kDiscardHead = 40;
constexpr qsizetype kShownOfARefusedLine = 256;
} // namespace

QString LineFramer::Shown(const QString& line) {
    if (line.size() <= kShownOfARefusedLine)
        return line;
    return line.left(kShownOfARefusedLine) + QStringLiteral("...");
}

QString LineFramer::DiscardEntry(const QString& link, const QString& peer, const Piece& dropped) {
    return QStringLiteral("DISCARD:") + LinkChannel::PeerTag(link, peer) + QLatin1Char(':') +
           QString::number(dropped.length) + QStringLiteral(" characters: ") +
           dropped.text.left(kDiscardHead) + QStringLiteral("...");
}

QList<LineFramer::Piece> LineFramer::append(const QString& data) {
    // Line ends are made CR and backspaces carried out before any line is cut, so that a
    // backspace takes back a line end that came with it; lines cut earlier stay as they were.
    QString arrived;
    arrived.reserve(data.size());
    for (const QChar c : data) {
        // The LF is dropped only when the character before it was a CR, even when that CR came in
        // an earlier piece.
        if (c == kLF && m_lastWasCR) {
            m_lastWasCR = false; // the LF of a CR LF
            continue;
        }
        m_lastWasCR = (c == kCR);
        // A backspace takes from this piece first, then from the pending line; while discarding,
        // nothing is taken.
        if (c != kBackspace)
            arrived += c == kLF ? kCR : c;
        else if (!arrived.isEmpty())
            arrived.chop(1);
        else if (!m_discarding && !m_buffer.isEmpty())
            m_buffer.chop(1);
    }
    QList<Piece> out;
    for (const QChar c : std::as_const(arrived)) {
        if (c == kCR) {
            endLine(out);
            continue;
        }
        if (m_discarding) {
            ++m_discardedLength;
            continue;
        }
        // The character that would pass the limit starts discarding: with limit 4 and "abcde", the
        // head is "abcd" and the length 5.
        if (m_buffer.size() >= m_maxLine) {
            m_discarding = true;
            m_discardedHead = m_buffer.left(kDiscardHead);
            m_discardedLength = m_buffer.size() + 1;
            m_buffer.clear();
            continue;
        }
        m_buffer += c;
    }
    return out;
}

void LineFramer::endLine(QList<Piece>& out) {
    if (m_discarding) {
        out.append(Piece{m_discardedHead, true, m_discardedLength});
        m_discarding = false;
        m_discardedHead.clear();
        m_discardedLength = 0;
        return;
    }
    // A CR right after a CR gives an empty Piece.
    out.append(Piece{m_buffer, false, m_buffer.size()});
    m_buffer.clear();
}

void LineFramer::clear() {
    m_buffer.clear();
    m_lastWasCR = false;
    m_discarding = false;
    m_discardedLength = 0;
    m_discardedHead.clear();
}
