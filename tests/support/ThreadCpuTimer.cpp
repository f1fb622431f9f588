/*
 * Measures how much processor time the calling thread has used, in milliseconds, from when the
 * timer was constructed.
 */
#include "ThreadCpuTimer.h"

#include <ctime>

namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

ThreadCpuTimer::ThreadCpuTimer() : m_startNs(threadCpuNs()) {}

qint64 ThreadCpuTimer::elapsed() const {
    // The integer division truncates, so up to 999999 ns of use still reads as 0 ms.
    return (threadCpuNs() - m_startNs) / 1000000;
}
