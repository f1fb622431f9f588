/*
 * Holds received text per connection and hands it out in pieces, one connection after another.
 */
#include "ReceivedBacklog.h"

void ReceivedBacklog::Add(std::int32_t reference, const QString& data) {
    if (!data.isEmpty())
        m_waiting[reference].text += data;
}

void ReceivedBacklog::Drop(std::int32_t reference) {
    m_waiting.erase(reference);
}

bool ReceivedBacklog::Take(qsizetype maxChars, std::int32_t& reference, QString& piece) {
    if (m_waiting.empty())
        return false;
    // The first reference after the last one taken, wrapping to the smallest: with 3, 7 and 9
    // waiting, after 7 comes 9, then 3.
    auto next = m_waiting.upper_bound(m_lastTaken);
    if (next == m_waiting.end())
        next = m_waiting.begin();
    reference = next->first;
    m_lastTaken = reference;
    Waiting& waiting = next->second;
    piece = waiting.text.mid(waiting.from, maxChars);
    waiting.from += piece.size();
    // A fully taken text leaves the map; otherwise a 1000-character text taken 300 at a time is
    // cut to 400 after the second piece, once more than half is taken.
    if (waiting.from >= waiting.text.size()) {
        m_waiting.erase(next);
    } else if (waiting.from > waiting.text.size() / 2) {
        // What was taken goes in one move now and then, not on every piece.
        waiting.text.remove(0, waiting.from);
        waiting.from = 0;
    }
    return true;
}
