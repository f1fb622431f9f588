#pragma once

#include <sys/resource.h>

// The minor page faults the calling thread has taken so far: the thread's own and not the
// process's, so that what another thread touches meanwhile (a loaded machine stretches the work
// under watch) is not counted as the work's.
inline long ThreadMinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}
