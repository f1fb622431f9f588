#pragma once

#include <QProcess>
#include <QString>

// Signals to a child process of a test. A process that has ended has no id (0), and a signal to
// 0 would reach the whole process group, the test runner included: only a running process is
// signalled.
namespace ProcessSignal {

// True when the process ran and was sent the signal; false, with nothing sent, when it had
// already ended.
bool Send(QProcess& process, int signal);
// How the process ended, for the failure of a test whose process ended before it was stopped.
QString EndedEarly(const QProcess& process);

} // namespace ProcessSignal
