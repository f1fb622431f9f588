#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <functional>

// The longest the calling thread works without returning to its event loop, in its own CPU
// time, which the machine's load does not stretch: a 1 ms timer notes the thread's CPU time at
// each tick. Beside it the longest by the wall clock, as a person feels it: that holds the waits
// as well (for a lock, a disk, another thread) and what the machine's load adds. A step runs as
// an event of its own, and the event loop then runs until the step is settled and a few ticks
// more, so that what it left for later turns (a layout, a painting) is counted with it. Only the
// steps are watched.
class HoldProbe {
public:
    HoldProbe() {
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] { tick(); });
    }

    // False when the step did not settle within the time given.
    bool Run(const std::function<void()>& step, const std::function<bool()>& settled,
             int timeoutMs = 30000) {
        bool done = false;
        m_lastNs = ThreadNs();
        m_lastWallNs = WallNs();
        m_ticks.start(1);
        QTimer::singleShot(0, [&] {
            step();
            done = true;
        });
        const bool ok = runUntil([&] { return done && settled(); }, timeoutMs);
        const int ticks = m_count + kTicksAfter;
        const bool after = runUntil([&] { return m_count >= ticks; }, timeoutMs);
        m_ticks.stop();
        tick();
        return ok && after;
    }

    double LongestMs() const { return double(m_longestNs) / 1e6; }
    double LongestWallMs() const { return double(m_longestWallNs) / 1e6; }

    static qint64 ThreadNs() { return clockNs(CLOCK_THREAD_CPUTIME_ID); }
    static qint64 WallNs() { return clockNs(CLOCK_MONOTONIC); }

private:
    static constexpr int kTicksAfter = 5;

    static qint64 clockNs(clockid_t clock) {
        timespec now{};
        ::clock_gettime(clock, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    void tick() {
        const qint64 now = ThreadNs();
        m_longestNs = std::max(m_longestNs, now - m_lastNs);
        m_lastNs = now;
        const qint64 wallNow = WallNs();
        m_longestWallNs = std::max(m_longestWallNs, wallNow - m_lastWallNs);
        m_lastWallNs = wallNow;
        ++m_count;
    }
    static bool runUntil(const std::function<bool()>& condition, int timeoutMs) {
        const QDeadlineTimer deadline(timeoutMs);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        return true;
    }

    QTimer m_ticks;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_lastWallNs = 0;
    qint64 m_longestWallNs = 0;
    int m_count = 0;
};
