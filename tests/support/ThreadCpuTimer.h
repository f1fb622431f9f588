#pragma once

#include <QtGlobal>

// The processor time the calling thread has used since the timer started, in milliseconds.
// Bounds that catch a parser scanning its input again and again are held against this rather
// than the wall clock, so that a machine busy with other work does not fail them.
class ThreadCpuTimer {
public:
    ThreadCpuTimer();
    qint64 elapsed() const;

private:
    qint64 m_startNs;
};
