/*
 * Keeps one Clock whose manual flag decides whether now(), nowMSecsSinceEpoch() and monotonicMs()
 * read the system or the stored manual values; steadyNs() always reads std::chrono::steady_clock.
 * setManual, setNow and advance turn manual mode on when needed and emit advanced() after each
 * change, while useSystemTime only clears the flag.
 */
#include "Clock.h"

#include <QElapsedTimer>

#include <chrono>

namespace {

// Started on first use, so the system count runs from the first call.
QElapsedTimer& systemMonotonic() {
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer;
}

} // namespace

Clock::Clock() = default;

Clock& Clock::instance() {
    static Clock clock;
    return clock;
}

QDateTime Clock::now() {
    const Clock& clock = instance();
    return clock.m_manual ? clock.m_manualWallTime : QDateTime::currentDateTime();
}

qint64 Clock::nowMSecsSinceEpoch() {
    const Clock& clock = instance();
    return clock.m_manual ? clock.m_manualWallTime.toMSecsSinceEpoch()
                          : QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMs() {
    const Clock& clock = instance();
    return clock.m_manual ? clock.m_manualMonotonicMs : systemMonotonic().elapsed();
}

qint64 Clock::steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QDateTime Clock::atSteady(qint64 stampNs) {
    // A stamp 3,400,000 ns before steadyNs() gives now() minus 3 ms; the integer division drops
    // the remainder.
    return now().addMSecs(-((steadyNs() - stampNs) / 1'000'000));
}

void Clock::setManual(const QDateTime& start) {
    Clock& clock = instance();
    // Read before the flag is set, so the manual count carries on from the system count, or from
    // the manual one when already manual.
    clock.m_manualMonotonicMs = monotonicMs();
    clock.m_manualWallTime = start;
    clock.m_manual = true;
    emit clock.advanced();
}

void Clock::setNow(const QDateTime& wallTime) {
    Clock& clock = instance();
    if (!clock.m_manual) {
        setManual(wallTime);
        return;
    }
    clock.m_manualWallTime = wallTime;
    emit clock.advanced();
}

void Clock::advance(qint64 milliseconds) {
    Clock& clock = instance();
    if (!clock.m_manual)
        setManual(QDateTime::currentDateTime());
    clock.m_manualWallTime = clock.m_manualWallTime.addMSecs(milliseconds);
    clock.m_manualMonotonicMs += milliseconds;
    emit clock.advanced();
}

void Clock::useSystemTime() {
    instance().m_manual = false;
}

bool Clock::isManual() {
    return instance().m_manual;
}
