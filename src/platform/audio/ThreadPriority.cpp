#include "ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// A thread's own nice level: on Linux each thread has one, named by its thread id.
int ownNice(pid_t thread) {
    errno = 0;
    const int level = getpriority(PRIO_PROCESS, id_t(thread));
    return errno == 0 ? level : 0;
}

// The best nice level the soft limit lets an unprivileged thread take (the limit counts 20 - nice).
int bestNiceOfLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return 19;
    if (limit.rlim_cur == RLIM_INFINITY)
        return -20;
    return std::clamp(20 - int(std::min<rlim_t>(limit.rlim_cur, 40)), -20, 19);
}

// The better level is for this thread's own work: a thread or program it starts begins at the
// default level again, rather than take it on for work that is no start's.
void startOthersAtTheDefaultLevel() {
    sched_param param{};
    const int policy = sched_getscheduler(0);
    if (policy >= 0 && sched_getparam(0, &param) == 0)
        sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &param);
}

} // namespace

QString ThreadPriority::RaiseCallingThread() {
    const auto thread = pid_t(syscall(SYS_gettid));
    const int before = ownNice(thread);
    if (before <= kWantedNice)
        return QStringLiteral("nice %1 already").arg(before);
    // First as wanted (rights the process holds allow it), then as far as its limit allows.
    int refused = 0;
    for (const int level : {kWantedNice, std::max(kWantedNice, bestNiceOfLimit())}) {
        if (level >= before)
            continue;
        if (setpriority(PRIO_PROCESS, id_t(thread), level) == 0) {
            startOthersAtTheDefaultLevel();
            return QStringLiteral("nice %1").arg(ownNice(thread));
        }
        refused = errno;
    }
    return refused == 0 ? QStringLiteral("nice %1, no better level allowed").arg(before)
                        : QStringLiteral("nice %1, no better level allowed (%2)")
                              .arg(before)
                              .arg(QString::fromLocal8Bit(std::strerror(refused)));
}
