/*
 * Schedules reconnects with a single-shot timer. Lost starts it with the current wait and doubles
 * the next wait, up to kLastMs.
 */
#include "LinkReconnect.h"

#include "Clock.h"

#include <algorithm>

LinkReconnect::LinkReconnect(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LinkReconnect::Due);
}

void LinkReconnect::Up() {
    m_upSinceMs = Clock::monotonicMs();
}

void LinkReconnect::Dropped() {
    m_dropped = true;
}

void LinkReconnect::Lost() {
    const bool stayedUp = m_upSinceMs >= 0 && Clock::monotonicMs() - m_upSinceMs >= kLastMs;
    // Waits run 1, 2, 4, 8, 16, 30, 30 s. A link that stayed up 30 s, or was dropped as stalled,
    // starts again at 1 s.
    if (stayedUp || m_dropped)
        m_nextMs = kFirstMs;
    m_upSinceMs = -1;
    m_dropped = false;
    m_timer.start(m_nextMs);
    m_nextMs = std::min(m_nextMs * 2, kLastMs);
}

void LinkReconnect::Stop() {
    m_timer.stop();
}

void LinkReconnect::Reset() {
    m_timer.stop();
    m_nextMs = kFirstMs;
    m_dropped = false;
}
