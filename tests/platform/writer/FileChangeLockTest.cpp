// The lock of a file's load-change-replace: held by one process at a time, given up by a process
// that dies, and never waited for past its bound.
#include "FileChangeLock.h"

#include "ReportedLines.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that, once started, takes the lock, says whether it got it, and then dies or
// stops, as asked. It is forked before the test takes any lock of its own, as another program
// would be none of this process's.
class OtherHolder {
public:
    enum class Then { Dies, Hangs };

    OtherHolder(const QString& path, Then then) : m_then(then) {
        if (::pipe(m_go) != 0 || ::pipe(m_said) != 0)
            ADD_FAILURE() << "no pipe";
        m_pid = ::fork();
        if (m_pid == 0) {
            char go = 0;
            (void)::read(m_go[0], &go, 1);
            const FileChangeLock lock(path);
            const char held = lock.isHeld() ? 'y' : 'n';
            (void)::write(m_said[1], &held, 1);
            ::raise(then == Then::Dies ? SIGKILL : SIGSTOP);
            ::_exit(0);
        }
        ::close(m_go[0]);
        ::close(m_said[1]);
    }
    ~OtherHolder() {
        ::close(m_go[1]);
        ::close(m_said[0]);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            end();
        }
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    // Whether it got the lock; a holder that dies is gone when this returns.
    bool tryLock() {
        const char go = 'g';
        (void)::write(m_go[1], &go, 1);
        char held = 0;
        const bool said = ::read(m_said[0], &held, 1) == 1;
        if (m_then == Then::Dies)
            end();
        return said && held == 'y';
    }

private:
    void end() {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    Then m_then;
    int m_go[2] = {-1, -1};
    int m_said[2] = {-1, -1};
    pid_t m_pid = -1;
};

class FileChangeLockTest : public testing::Test {
protected:
    void TearDown() override { FileChangeLock::setLongestWaitMs(0); }
    const QString path = TestEnvironment::dataRoot() + "/profile/Settings.ini";
};

TEST_F(FileChangeLockTest, AHolderThatDiedBlocksNobody) {
    OtherHolder died(path, OtherHolder::Then::Dies);
    ASSERT_TRUE(died.tryLock());
    const ReportedLines reported;
    const FileChangeLock lock(path);
    EXPECT_TRUE(lock.isHeld());
    EXPECT_EQ(reported.text(), "");
}

// A holder that hangs (here: stopped) is waited for as long as the bound, then the change goes on
// without the lock, and the debug log says so.
TEST_F(FileChangeLockTest, AHolderThatHangsIsNotWaitedForPastTheBound) {
    OtherHolder hangs(path, OtherHolder::Then::Hangs);
    ASSERT_TRUE(hangs.tryLock());
    FileChangeLock::setLongestWaitMs(100);
    const ReportedLines reported;
    const FileChangeLock lock(path);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_TRUE(reported.text().contains("another program has held for longer than 100 ms"))
        << reported.text().toStdString();
}

// A change within a change of the same file, in one process, is under the same lock.
TEST_F(FileChangeLockTest, TheHolderTakesItAgainWithoutWaiting) {
    FileChangeLock::setLongestWaitMs(100); // for the other process, forked now
    OtherHolder other(path, OtherHolder::Then::Dies);
    FileChangeLock::setLongestWaitMs(2000);
    const FileChangeLock outer(path);
    const FileChangeLock inner(path);
    EXPECT_TRUE(outer.isHeld());
    EXPECT_TRUE(inner.isHeld());
    EXPECT_FALSE(other.tryLock()) << "another process waits";
}

// The lock of a file reached through a link to its folder is the lock of the file by its real
// path: another process that takes it by the one waits for a holder by the other.
TEST_F(FileChangeLockTest, AFileReachedThroughALinkIsUnderTheSameLock) {
    const QString linked = TestEnvironment::dataRoot() + "/linked profile/Settings.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    ASSERT_TRUE(QFile::link(QFileInfo(path).path(), QFileInfo(linked).path()));
    EXPECT_EQ(FileChangeLock::lockFileName(linked), FileChangeLock::lockFileName(path));
    FileChangeLock::setLongestWaitMs(100); // for the other process, forked now
    OtherHolder other(path, OtherHolder::Then::Dies);
    FileChangeLock::setLongestWaitMs(2000);
    const FileChangeLock mine(linked);
    EXPECT_TRUE(mine.isHeld());
    EXPECT_FALSE(other.tryLock()) << "another process waits";
}

} // namespace
