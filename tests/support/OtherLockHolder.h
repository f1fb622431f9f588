#pragma once

#include "FileChangeLock.h"

#include <QString>

#include <gtest/gtest.h>

#include <csignal>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process that, once started, takes the lock, says whether it got it, and then dies or
// stops, as asked. It is forked before the test takes any lock of its own, as another program
// would be none of this process's.
class OtherLockHolder {
public:
    enum class Then { Dies, Hangs };
    // Whether the holder may open what its user's permissions forbid: an administrator's
    // process may, anybody else's (and one of another account) may not.
    enum class Access { AsItIs, ByPermissionsAlone };

    OtherLockHolder(const QString& path, Then then, Access access = Access::AsItIs) : m_then(then) {
        if (::pipe(m_go) != 0 || ::pipe(m_said) != 0)
            ADD_FAILURE() << "no pipe";
        m_pid = ::fork();
        if (m_pid == 0) {
            char go = 0;
            (void)::read(m_go[0], &go, 1);
            if (access == Access::ByPermissionsAlone)
                dropAccessOverride();
            const FileChangeLock lock(path);
            const char held = lock.isHeld() ? 'y' : 'n';
            (void)::write(m_said[1], &held, 1);
            ::raise(then == Then::Dies ? SIGKILL : SIGSTOP);
            ::_exit(0);
        }
        ::close(m_go[0]);
        ::close(m_said[1]);
    }
    ~OtherLockHolder() {
        ::close(m_go[1]);
        ::close(m_said[0]);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            end();
        }
    }
    OtherLockHolder(const OtherLockHolder&) = delete;
    OtherLockHolder& operator=(const OtherLockHolder&) = delete;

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
    // Without the capabilities that let an administrator open any file.
    static void dropAccessOverride() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
        (void)::syscall(SYS_capset, &header, data);
    }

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
