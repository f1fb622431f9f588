/*
 * Forks one child per process number and holds them all on a shared pipe, releasing them together
 * when the parent closes its ends; the parent then reaps each child in order of number.
 */
#include "ProcessesAtOnce.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace ProcessesAtOnce {

std::vector<bool> Run(int processes, const std::function<bool(int process)>& work) {
    int start[2];
    if (::pipe(start) != 0) {
        ADD_FAILURE() << "no pipe";
        // Without a pipe no process is started and every result is false.
        return std::vector<bool>(size_t(processes), false);
    }
    std::vector<pid_t> children;
    for (int process = 0; process < processes; ++process) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(start[1]);
            // Each child closes its own copy of the write end. read returns 0 only when every copy
            // is closed, which happens once the parent closes its ends after the last fork.
            char go = 0;
            (void)::read(start[0], &go, 1); // all begin when the pipe closes
            ::_exit(work(process) ? 0 : 1);
        }
        // A failed fork leaves -1 here, which is reported below as a process that was not made.
        children.push_back(pid);
    }
    ::close(start[0]);
    ::close(start[1]);
    std::vector<bool> done;
    for (const pid_t pid : children) {
        int status = 0;
        const bool ended = pid > 0 && ::waitpid(pid, &status, 0) == pid;
        EXPECT_TRUE(ended) << "a process was not made or not waited for";
        // Success means a normal exit with status 0; a crash, or work that gave false, counts as
        // false.
        done.push_back(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return done;
}

} // namespace ProcessesAtOnce
