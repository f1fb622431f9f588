/*
 * Raises the calling thread's priority and the session's, then reports both outcomes to standard
 * error under the caller's name.
 */
#include "bare_priority.h"

#include "ThreadPriority.h"

#include <cstdio>

void bare_raise_priority(const char* who) {
    const QString thread = ThreadPriority::RaiseCallingThread();
    const QString session = ThreadPriority::RaiseSession();
    std::fprintf(stderr, "%s: thread priority %s; session priority %s\n", who, qPrintable(thread),
                 qPrintable(session));
}
