/*
 * Lets a test's child process see the data root at a second path through a bind mount that only
 * that child's mount namespace holds. The child first gets a mount namespace of its own, directly
 * as root or through a new user namespace. It then makes every mount private, binds the real root
 * at the path under a temporary folder and points DataRoot there. available() runs this once in a
 * forked child and caches the reason it failed, if any.
 */
#include "BoundDataRoot.h"

#include "DataRoot.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The text goes out in one write and counts only if every byte was taken; the proc map files are
// written once each.
bool writeProcFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// Reads errno, so it has to be called straight after the call that failed; it always returns false
// so callers can return it directly.
bool failed(QString* why, const QString& what) {
    if (why)
        *why = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// A mount namespace of the process's own: as root directly, otherwise inside a user namespace
// of its own in which the process keeps its user and group ids.
bool ownMountNamespace(QString* why) {
    if (::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0)
        return true;
    // The ids are read before unshare, because inside a new user namespace they show as the
    // overflow id until the maps are written.
    const QByteArray user = QByteArray::number(::geteuid());
    const QByteArray group = QByteArray::number(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return failed(why, QStringLiteral("no mount namespace of its own"));
    // The kernel lets an unprivileged process write gid_map only after setgroups is denied; each
    // map line "id id 1" maps the one id to itself.
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", user + ' ' + user + " 1") ||
        !writeProcFile("/proc/self/gid_map", group + ' ' + group + " 1"))
        return failed(why, QStringLiteral("the user namespace's ids cannot be mapped"));
    return true;
}

} // namespace

// m_bound is built from m_mountPoints, which is declared before it and so already holds its
// temporary folder.
BoundDataRoot::BoundDataRoot()
    : m_real(DataRoot::root()), m_bound(m_mountPoints.path() + QStringLiteral("/bound root")) {
    QDir().mkpath(m_bound);
}

bool BoundDataRoot::enter(QString* why) const {
    if (!ownMountNamespace(why))
        return false;
    // Private first: a bind made where mounts are shared would reach the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return failed(why, QStringLiteral("mounts cannot be made private"));
    // MS_REC also carries over any mounts below the real root.
    if (::mount(QFile::encodeName(m_real).constData(), QFile::encodeName(m_bound).constData(),
                nullptr, MS_BIND | MS_REC, nullptr) != 0)
        return failed(why, QStringLiteral("the root cannot be bound"));
    // From here on the program's folders are derived from the bound path.
    DataRoot::setRoot(m_bound);
    return true;
}

bool BoundDataRoot::available(QString& why) {
    // The static initialiser makes this run once per process; an empty string means the child
    // entered.
    static const QString unavailable = [] {
        const BoundDataRoot root;
        int pipe[2];
        if (::pipe(pipe) != 0)
            return QStringLiteral("no pipe");
        // _exit keeps the child from running destructors, so it never removes the temporary folder
        // the parent still owns.
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            QString reason;
            const bool entered = root.enter(&reason);
            const QByteArray text = reason.toUtf8();
            (void)::write(pipe[1], text.constData(), size_t(text.size()));
            ::_exit(entered ? 0 : 1);
        }
        ::close(pipe[1]);
        QByteArray reason;
        char buffer[256];
        // Reads until every write end is closed, so the child's whole reason arrives even when it
        // is longer than the buffer.
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            reason.append(buffer, got);
        ::close(pipe[0]);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child)
            return QStringLiteral("no child process");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString()
                                                             : QString::fromUtf8(reason);
    }();
    why = unavailable;
    return unavailable.isEmpty();
}
