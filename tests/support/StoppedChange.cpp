/*
 * Runs a change in a forked child that writes one byte on a pipe and then stops itself with
 * SIGSTOP. The parent waits for that byte and for the stop, and resume() sends SIGCONT and waits
 * for the pipe to close. waitUntilStopped() comes before resume(). The destructor kills and reaps
 * any child still there.
 */
#include "StoppedChange.h"

#include <gtest/gtest.h>

#include <csignal>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each wait on the pipe gives up after 30 seconds.
constexpr int kChildMs = 30000;

// Whether the pipe has a byte or its end within the time.
bool readable(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return ::poll(&waiting, 1, kChildMs) > 0;
}

} // namespace

StoppedChange::StoppedChange(const Change& change) {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    m_child = ::fork();
    if (m_child == 0) {
        ::close(pipe[0]);
        // The byte goes out before the stop, so the parent's read succeeds only once the child is
        // about to stop.
        const bool changed = change([said = pipe[1]] {
            const char stopping = 's';
            (void)::write(said, &stopping, 1);
            ::raise(SIGSTOP);
        });
        ::_exit(changed ? 0 : 1);
    }
    ::close(pipe[1]);
    m_said = pipe[0];
}

StoppedChange::~StoppedChange() {
    if (m_child > 0) {
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
    }
    if (m_said >= 0)
        ::close(m_said);
}

bool StoppedChange::waitUntilStopped() {
    char said = 0;
    // A failed pipe or fork leaves m_child at -1 and lands here.
    if (m_child <= 0 || !readable(m_said) || ::read(m_said, &said, 1) != 1)
        return false;
    int status = 0;
    // WUNTRACED makes waitpid report the stop instead of waiting for the end.
    return ::waitpid(m_child, &status, WUNTRACED) == m_child && WIFSTOPPED(status);
}

bool StoppedChange::resume() {
    if (m_child <= 0)
        return false;
    ::kill(m_child, SIGCONT);
    int status = 0;
    const bool ended = waitForEnd(status);
    // Cleared so that the destructor neither kills nor waits again.
    m_child = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child's end of the pipe closes when it ends.
bool StoppedChange::waitForEnd(int& status) {
    char rest = 0;
    // A read of 0 bytes is end of file: the child ended and its write end closed. A stray byte
    // counts as not closed.
    const bool closed = readable(m_said) && ::read(m_said, &rest, 1) == 0;
    if (!closed)
        ::kill(m_child, SIGKILL);
    ::waitpid(m_child, &status, 0);
    return closed;
}
