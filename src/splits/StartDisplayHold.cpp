/*
 * Hold arms a deadline kFallbackMs ahead on the monotonic clock, which a 50 ms timer and the
 * clock's advanced signal both check. Release, called by the engine or at the deadline, clears it
 * and emits Released.
 */
#include "StartDisplayHold.h"

#include "Clock.h"

namespace {

constexpr int kCheckEveryMs = 50;

} // namespace

StartDisplayHold::StartDisplayHold() {
    m_fallbackCheck.setInterval(kCheckEveryMs);
    connect(&m_fallbackCheck, &QTimer::timeout, this, &StartDisplayHold::checkFallback);
    connect(&Clock::instance(), &Clock::advanced, this, &StartDisplayHold::checkFallback);
}

void StartDisplayHold::Hold() {
    m_deadlineMs = Clock::monotonicMs() + kFallbackMs;
    m_fallbackCheck.start();
}

void StartDisplayHold::Release() {
    if (!Held())
        return;
    m_deadlineMs = -1;
    m_fallbackCheck.stop();
    emit Released();
}

void StartDisplayHold::checkFallback() {
    if (Held() && Clock::monotonicMs() >= m_deadlineMs)
        Release();
}
