#include "ThreadPriority.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

// Asks for the wanted level first (rights the process holds allow it), then for the best its
// limit allows. setLevel returns 0 or the errno of its refusal; the result is the same, or -1
// where no level better than before was left to ask for.
template <typename SetLevel> int raiseFrom(int before, SetLevel setLevel) {
    int refused = -1;
    for (const int level :
         {ThreadPriority::kWantedNice, std::max(ThreadPriority::kWantedNice, bestNiceOfLimit())}) {
        if (level >= before)
            continue;
        refused = setLevel(level);
        if (refused == 0)
            break;
    }
    return refused;
}

QString noBetterLevel(int before, int refused) {
    return refused <= 0 ? QStringLiteral("nice %1, no better level allowed").arg(before)
                        : QStringLiteral("nice %1, no better level allowed (%2)")
                              .arg(before)
                              .arg(QString::fromLocal8Bit(std::strerror(refused)));
}

const char kSessionGroupsEnabled[] = "/proc/sys/kernel/sched_autogroup_enabled";
const char kOwnSessionGroup[] = "/proc/self/autogroup";

// The session group's nice level, from its line ("/autogroup-12 nice 0").
std::optional<int> sessionNice() {
    QFile group(QString::fromLatin1(kOwnSessionGroup));
    if (!group.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> words = group.readLine().simplified().split(' ');
    bool isNumber = false;
    const int level = words.size() == 3 && words[1] == "nice" ? words[2].toInt(&isNumber) : 0;
    return isNumber ? std::optional<int>(level) : std::nullopt;
}

bool sessionGroupsShareTheProcessors() {
    QFile enabled(QString::fromLatin1(kSessionGroupsEnabled));
    return enabled.open(QIODevice::ReadOnly) && enabled.readAll().trimmed() == "1" &&
           sessionNice().has_value();
}

// Returns 0 or the errno of the refusal. Without the administrator's right the kernel takes one
// change of any session's level a tenth of a second and refuses others meanwhile: another
// program of the session starting at the same moment may already have made it.
int setSessionNice(int level) {
    constexpr int kTries = 10;
    for (int attempt = 0;; ++attempt) {
        const int group = open(kOwnSessionGroup, O_WRONLY | O_CLOEXEC);
        if (group < 0)
            return errno;
        const QByteArray text = QByteArray::number(level);
        const bool written = write(group, text.constData(), size_t(text.size())) > 0;
        const int refused = written ? 0 : errno;
        close(group);
        if (written)
            return 0;
        if (refused != EAGAIN || attempt + 1 == kTries)
            return refused;
        if (sessionNice().value_or(0) <= level)
            return 0;
        QThread::msleep(20);
    }
}

} // namespace

QString ThreadPriority::RaiseCallingThread() {
    const auto thread = pid_t(syscall(SYS_gettid));
    const int before = ownNice(thread);
    if (before <= kWantedNice)
        return QStringLiteral("nice %1 already").arg(before);
    const int refused = raiseFrom(before, [thread](int level) {
        return setpriority(PRIO_PROCESS, id_t(thread), level) == 0 ? 0 : errno;
    });
    if (refused != 0)
        return noBetterLevel(before, refused);
    startOthersAtTheDefaultLevel();
    return QStringLiteral("nice %1").arg(ownNice(thread));
}

QString ThreadPriority::RaiseSession() {
    if (!sessionGroupsShareTheProcessors())
        return QStringLiteral("none, the machine does not share its processors by session");
    // Another program of the session, or this one earlier in its start, may have raised it.
    const int before = sessionNice().value_or(0);
    if (before <= kWantedNice)
        return QStringLiteral("nice %1").arg(before);
    const int refused = raiseFrom(before, setSessionNice);
    if (refused != 0)
        return noBetterLevel(before, refused);
    return QStringLiteral("nice %1").arg(sessionNice().value_or(before));
}

void ThreadPriority::KeepRightToRaise() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return;
    const auto wanted = rlim_t(20 - kWantedNice);
    const auto raised = [wanted](rlim_t now) {
        return now == RLIM_INFINITY ? now : std::max(now, wanted);
    };
    const rlimit kept{raised(limit.rlim_cur), raised(limit.rlim_max)};
    if (kept.rlim_cur != limit.rlim_cur || kept.rlim_max != limit.rlim_max)
        setrlimit(RLIMIT_NICE, &kept);
}
