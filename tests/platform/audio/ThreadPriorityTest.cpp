#include "ThreadPriority.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// The thread's own nice level.
int niceOf(pid_t thread) {
    return getpriority(PRIO_PROCESS, id_t(thread));
}

// Whether the calling thread may better its priority beyond its limit (capabilities are the
// thread's own); drop: it gives that right up, as a user's program has no such right.
bool hasNiceRight(bool drop = false) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    auto& effective = data[CAP_SYS_NICE / 32].effective;
    const unsigned bit = 1u << (CAP_SYS_NICE % 32);
    if (!drop)
        return (effective & bit) != 0;
    effective &= ~bit;
    return syscall(SYS_capset, &header, data) != 0;
}

struct Raised {
    QString Said;
    int Before = 0;
    int After = 0;
};

// On a thread of its own that has no right beyond its limit.
Raised raiseOnAThreadWithoutRights() {
    Raised raised;
    std::thread([&] {
        const auto self = pid_t(syscall(SYS_gettid));
        if (hasNiceRight(true))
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

struct LimitCase {
    rlim_t Soft;
    int ExpectedNice;
    const char* ExpectedSaid;
};

class ThreadPriorityTest : public testing::TestWithParam<LimitCase> {};

// The thread takes the best level its limit allows, up to the one it wants, and says what it got;
// where the limit allows nothing better it goes on as it was and says so.
TEST_P(ThreadPriorityTest, TheThreadTakesWhatItsLimitAllowsAndSaysWhatItGot) {
    const LimitCase& limit = GetParam();
    const NiceLimit set(limit.Soft);
    if (!set.IsSet())
        GTEST_SKIP() << "the nice limit cannot be set to " << limit.Soft << " here";
    const Raised raised = raiseOnAThreadWithoutRights();
    ASSERT_EQ(raised.Before, 0);
    EXPECT_EQ(raised.After, limit.ExpectedNice);
    EXPECT_TRUE(raised.Said.startsWith(QLatin1String(limit.ExpectedSaid)))
        << raised.Said.toStdString();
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

} // namespace
