/*
 * Checks ProcessSignal against real child processes. A shell that has ended must not be signalled,
 * which a SIGUSR1 handler in the test runner confirms by counting nothing. A running sleep must
 * get SIGTERM.
 */
#include "ProcessSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

// Atomic because the signal handler changes it.
std::atomic<int> g_received{0};

void count(int) {
    ++g_received;
}

// SIGUSR1 counted here instead of ending the test runner.
class CountedSignal {
public:
    // Keeps the previous handler so it is restored when the test ends.
    CountedSignal() { m_previous = std::signal(SIGUSR1, count); }
    ~CountedSignal() { std::signal(SIGUSR1, m_previous); }

private:
    void (*m_previous)(int) = nullptr;
};

} // namespace

TEST(ProcessSignal, AProcessThatHasEndedIsNotSignalledAndNeitherIsTheTestRunner) {
    const CountedSignal counted;
    // Reset after the handler is installed, so only signals sent during this test count.
    g_received = 0;
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_FALSE(ProcessSignal::Send(process, SIGUSR1));
    EXPECT_EQ(g_received, 0) << "the signal went to the test runner's process group";
    EXPECT_EQ(ProcessSignal::EndedEarly(process),
              QStringLiteral("the process had already ended (normal exit, exit code 3)"));
}

TEST(ProcessSignal, ARunningProcessGetsTheSignal) {
    QProcess process;
    process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(process.waitForStarted(10000));
    EXPECT_TRUE(ProcessSignal::Send(process, SIGTERM));
    ASSERT_TRUE(process.waitForFinished(10000));
    // QProcess reports a process ended by a signal as a crash exit, which shows that the signal
    // arrived.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
}
