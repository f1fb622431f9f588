#include "ThreadPriority.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <thread>

namespace {

// The thread's own nice level.
int niceOf(pid_t thread) {
    return getpriority(PRIO_PROCESS, id_t(thread));
}

// Whether the calling thread holds a right (capabilities are the thread's own); drop: it gives
// that right up, as a user's program has none, and returns whether it could.
bool holdsRight(int right, bool drop = false) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    auto& effective = data[right / 32].effective;
    const unsigned bit = 1u << (right % 32);
    if (!drop)
        return (effective & bit) != 0;
    effective &= ~bit;
    return syscall(SYS_capset, &header, data) == 0;
}

// Whether the calling thread may better its priority beyond its limit.
bool hasNiceRight() {
    return holdsRight(CAP_SYS_NICE);
}

struct Raised {
    QString Said;
    int Before = 0;
    int After = 0;
    bool Ran() const { return !Said.isEmpty(); }
};

struct LimitCase {
    rlim_t Soft;
    int ExpectedNice;
    const char* ExpectedSaid;
};

// Raised from the default level to what the limit allows, and said so.
void expectWhatTheLimitAllows(const LimitCase& limit, const Raised& raised) {
    ASSERT_EQ(raised.Before, 0);
    EXPECT_EQ(raised.After, limit.ExpectedNice);
    EXPECT_TRUE(raised.Said.startsWith(QLatin1String(limit.ExpectedSaid)))
        << raised.Said.toStdString();
}

// On a thread of its own that has no right beyond its limit.
Raised raiseOnAThreadWithoutRights() {
    Raised raised;
    std::thread([&] {
        const auto self = pid_t(syscall(SYS_gettid));
        if (!holdsRight(CAP_SYS_NICE, true))
            return;
        raised.Before = niceOf(self);
        raised.Said = ThreadPriority::RaiseCallingThread();
        raised.After = niceOf(self);
    }).join();
    return raised;
}

// The soft limit of nice levels (20 - the best allowed) for the life of a case.
class NiceLimit {
public:
    explicit NiceLimit(rlim_t soft) {
        if (getrlimit(RLIMIT_NICE, &m_before) != 0)
            return;
        const rlimit wanted{soft, std::max(soft, m_before.rlim_max)};
        m_set = setrlimit(RLIMIT_NICE, &wanted) == 0;
    }
    ~NiceLimit() {
        if (m_set)
            setrlimit(RLIMIT_NICE, &m_before);
    }
    bool IsSet() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

class ThreadPriorityTest : public testing::TestWithParam<LimitCase> {};

// The thread takes the best level its limit allows, up to the one it wants, and says what it got;
// where the limit allows nothing better it goes on as it was and says so.
TEST_P(ThreadPriorityTest, TheThreadTakesWhatItsLimitAllowsAndSaysWhatItGot) {
    const LimitCase& limit = GetParam();
    const NiceLimit set(limit.Soft);
    if (!set.IsSet())
        GTEST_SKIP() << "the nice limit cannot be set to " << limit.Soft << " here";
    expectWhatTheLimitAllows(limit, raiseOnAThreadWithoutRights());
}

INSTANTIATE_TEST_SUITE_P(Limits, ThreadPriorityTest,
                         testing::Values(LimitCase{0, 0, "nice 0, no better level allowed"},
                                         LimitCase{20, 0, "nice 0, no better level allowed"},
                                         LimitCase{25, -5, "nice -5"},
                                         LimitCase{40, ThreadPriority::kWantedNice, "nice -11"}));

// A process that holds the right (an administrator's, or one given it) takes the level it wants.
TEST(ThreadPriority, AThreadWithTheRightTakesTheLevelItWants) {
    if (!hasNiceRight())
        GTEST_SKIP() << "this process has no right to better its priority";
    Raised raised;
    std::thread([&] {
        const auto self = pid_t(syscall(SYS_gettid));
        raised.Said = ThreadPriority::RaiseCallingThread();
        raised.After = niceOf(self);
    }).join();
    EXPECT_EQ(raised.After, ThreadPriority::kWantedNice);
    EXPECT_EQ(raised.Said, QStringLiteral("nice %1").arg(ThreadPriority::kWantedNice));
}

// A raised thread's better level is its own: a thread it starts begins at the default level.
TEST(ThreadPriority, AThreadARaisedThreadStartsBeginsAtTheDefaultLevel) {
    int raisedNice = 0, startedNice = -20;
    std::thread([&] {
        ThreadPriority::RaiseCallingThread();
        raisedNice = niceOf(pid_t(syscall(SYS_gettid)));
        std::thread([&] { startedNice = niceOf(pid_t(syscall(SYS_gettid))); }).join();
    }).join();
    if (raisedNice >= 0)
        GTEST_SKIP() << "no better level is allowed here";
    EXPECT_EQ(startedNice, 0);
}

// The nice level of the calling process's session group, where the machine has such groups.
std::optional<int> sessionNice() {
    QFile enabled(QStringLiteral("/proc/sys/kernel/sched_autogroup_enabled"));
    QFile group(QStringLiteral("/proc/self/autogroup"));
    if (!enabled.open(QIODevice::ReadOnly) || enabled.readAll().trimmed() != "1" ||
        !group.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> words = group.readLine().simplified().split(' ');
    bool isNumber = false;
    const int level = words.size() == 3 ? words[2].toInt(&isNumber) : 0;
    return isNumber ? std::optional<int>(level) : std::nullopt;
}

struct SessionCase {
    std::optional<rlim_t> Soft; // the nice limit the process runs with, or as it is
    std::initializer_list<int> RightsGivenUp;
    std::optional<int> SetFirst; // a level the session already has, set by someone else
};

// A process of its own that leads a new session, so a session group of its own at the default
// level, raises it. Nothing is shared with the test's own session.
Raised raiseANewSession(const SessionCase& session) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        QByteArray report;
        bool ready = setsid() >= 0;
        if (ready && session.SetFirst) {
            QFile group(QStringLiteral("/proc/self/autogroup"));
            ready = group.open(QIODevice::WriteOnly) &&
                    group.write(QByteArray::number(*session.SetFirst)) > 0;
        }
        if (ready && session.Soft) {
            const rlimit limit{*session.Soft, *session.Soft};
            ready = setrlimit(RLIMIT_NICE, &limit) == 0;
        }
        for (const int right : session.RightsGivenUp)
            ready = ready && holdsRight(right, true);
        if (ready) {
            const int before = sessionNice().value_or(99);
            const QString said = ThreadPriority::RaiseSession();
            report = QByteArray::number(before) + '\n' +
                     QByteArray::number(sessionNice().value_or(99)) + '\n' + said.toUtf8();
        }
        const bool sent = write(pipeEnds[1], report.constData(), size_t(report.size())) >= 0;
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    QByteArray report;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    const QList<QByteArray> lines = report.split('\n');
    if (lines.size() != 3)
        return {};
    return {QString::fromUtf8(lines[2]), lines[0].toInt(), lines[1].toInt()};
}

class SessionPriorityTest : public testing::TestWithParam<LimitCase> {};

// Without the right to better its priority, the session takes what the program's limit allows,
// up to the level the threads want, and the program says what the session got.
TEST_P(SessionPriorityTest, TheSessionTakesWhatTheLimitAllowsAndSaysWhatItGot) {
    if (!sessionNice())
        GTEST_SKIP() << "this machine does not share its processors by session";
    const LimitCase& limit = GetParam();
    const Raised raised = raiseANewSession({limit.Soft, {CAP_SYS_NICE}, std::nullopt});
    if (!raised.Ran())
        GTEST_SKIP() << "a new session with the nice limit " << limit.Soft << " cannot be made";
    expectWhatTheLimitAllows(limit, raised);
}

INSTANTIATE_TEST_SUITE_P(Limits, SessionPriorityTest,
                         testing::Values(LimitCase{0, 0, "nice 0, no better level allowed"},
                                         LimitCase{25, -5, "nice -5"},
                                         LimitCase{40, ThreadPriority::kWantedNice, "nice -11"}));

// Whether a new session can be given a better level here at all: the right to it, and a session
// group the machine lets a process change (a container may hold the file read-only).
bool sessionsCanBeRaised() {
    return sessionNice() && hasNiceRight() &&
           raiseANewSession({std::nullopt, {}, std::nullopt}).After == ThreadPriority::kWantedNice;
}

// A session that someone gave a better level keeps it: the program never lowers it.
TEST(SessionPriority, ASessionAlreadyBetterKeepsItsLevel) {
    if (!sessionsCanBeRaised())
        GTEST_SKIP() << "no session group can be given a better level here";
    const Raised raised = raiseANewSession({std::nullopt, {}, -15});
    ASSERT_TRUE(raised.Ran());
    EXPECT_EQ(raised.Before, -15);
    EXPECT_EQ(raised.After, -15);
    EXPECT_EQ(raised.Said, QStringLiteral("nice -15"));
}

// Without the administrator's right the kernel takes one change of a session's level in a tenth
// of a second, whoever asks: programs of two sessions starting at once each get their level.
TEST(SessionPriority, TwoSessionsRaisedOneAfterTheOtherEachGetTheirLevel) {
    if (!sessionsCanBeRaised())
        GTEST_SKIP() << "no session group can be given a better level here";
    const SessionCase withoutTheAdministratorsRight{std::nullopt, {CAP_SYS_ADMIN}, std::nullopt};
    const Raised first = raiseANewSession(withoutTheAdministratorsRight);
    const Raised second = raiseANewSession(withoutTheAdministratorsRight);
    ASSERT_TRUE(first.Ran() && second.Ran());
    EXPECT_EQ(first.After, ThreadPriority::kWantedNice) << first.Said.toStdString();
    EXPECT_EQ(second.After, ThreadPriority::kWantedNice) << second.Said.toStdString();
}

} // namespace
