/*
 * Wraps kill(2) for a QProcess child so that a signal goes out only while the process runs and has
 * a positive id.
 */
#include "ProcessSignal.h"

#include <csignal>

#include <sys/types.h>

namespace ProcessSignal {

bool Send(QProcess& process, int signal) {
    const qint64 id = process.processId();
    if (process.state() == QProcess::NotRunning || id <= 0)
        return false;
    // Also false when kill itself fails.
    return ::kill(pid_t(id), signal) == 0;
}

QString EndedEarly(const QProcess& process) {
    // For example, a shell that ran exit 3 gives "the process had already ended (normal exit, exit
    // code 3)".
    return QStringLiteral("the process had already ended (%1, exit code %2)")
        .arg(process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                         : QStringLiteral("normal exit"))
        .arg(process.exitCode());
}

} // namespace ProcessSignal
