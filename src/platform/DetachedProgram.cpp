#include "DetachedProgram.h"

#include <QProcess>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

std::unique_ptr<DetachedProgram> DetachedProgram::Start(const QString& program,
                                                        const QStringList& arguments) {
    qint64 processId = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &processId) || processId <= 0)
        return nullptr;
    // The program is no child of this one (that is what lets it outlive it), so its end is
    // watched through the system's handle on the process rather than waited for.
    // (The C library's own declaration of the call cannot be linked from C++ here.)
    const int endWatch =
        static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(processId), 0));
    return std::unique_ptr<DetachedProgram>(new DetachedProgram(processId, endWatch));
}

DetachedProgram::DetachedProgram(qint64 processId, int endWatch)
    : m_processId(processId), m_endWatch(endWatch) {}

DetachedProgram::~DetachedProgram() {
    if (m_endWatch >= 0)
        ::close(m_endWatch);
}

bool DetachedProgram::Ended() const {
    if (m_endWatch >= 0) {
        pollfd watch{m_endWatch, POLLIN, 0};
        return ::poll(&watch, 1, 0) > 0;
    }
    // Without a handle (the program had ended before one was asked for, or none was left) the
    // process is looked for by its number.
    return ::kill(static_cast<pid_t>(m_processId), 0) != 0 && errno == ESRCH;
}
