#pragma once

#include <functional>

#include <sys/types.h>

// A change of a file made in a second process (fork), as another program makes one, that stops
// (SIGSTOP) at a point of its own while it holds what it holds, the file's change lock among
// them, and goes on only when the test lets it: a program that hangs, or one whose write takes
// long. Made before the test takes any lock of its own, as another program's would be.
class StoppedChange {
public:
    // The child runs change(stop), stops where it calls stop(), and ends with 0 when the change
    // gives true.
    using Change = std::function<bool(const std::function<void()>& stop)>;

    explicit StoppedChange(const Change& change);
    ~StoppedChange(); // a child still there is killed
    StoppedChange(const StoppedChange&) = delete;
    StoppedChange& operator=(const StoppedChange&) = delete;

    // Whether the child stopped where it calls stop(); false when it ended first or took too long.
    bool waitUntilStopped();
    // Lets it go on to its end: whether its change gave true.
    bool resume();

private:
    // Waits for the child to end; false when it took too long (it is killed then).
    bool waitForEnd(int& status);

    pid_t m_child = -1;
    int m_said = -1; // read end of the pipe the child says "stopping" on, closed when it ends
};
