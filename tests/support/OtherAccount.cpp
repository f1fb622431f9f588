/*
 * Switches a forked child to another account's user, group and supplementary groups, either to run
 * a function there (run) or, through asTheAccount, inside a QProcess child before the program
 * starts. named collects the ids from the system's user and group databases. Each switch sets the
 * groups first, then the group, then the user.
 */
#include "OtherAccount.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <csignal>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long run waits for the child to say more or end before it kills the child.
constexpr int kChildMs = 30000;

} // namespace

std::optional<OtherAccount> OtherAccount::named(const char* name,
                                                const std::vector<const char*>& groups) {
    const passwd* entry = ::getpwnam(name);
    if (!entry)
        return std::nullopt;
    OtherAccount account;
    account.m_uid = entry->pw_uid;
    account.m_gid = entry->pw_gid;
    // The account's own group comes first in the supplementary list, ahead of the named ones; one
    // unknown group name makes the whole account unavailable.
    account.m_groups.push_back(entry->pw_gid);
    for (const char* each : groups) {
        const std::optional<gid_t> found = group(each);
        if (!found)
            return std::nullopt;
        account.m_groups.push_back(*found);
    }
    return account;
}

QString OtherAccount::reason() {
    // Only a process whose effective user id is 0 may change to other ids.
    if (::geteuid() != 0)
        return QStringLiteral("not run here: only an administrator's process can act as another "
                              "account, and this one runs as account %1")
            .arg(::geteuid());
    return QString();
}

std::optional<gid_t> OtherAccount::group(const char* name) {
    const struct group* entry = ::getgrnam(name);
    return entry ? std::make_optional(entry->gr_gid) : std::nullopt;
}

std::optional<uid_t> OtherAccount::user(const char* name) {
    const passwd* entry = ::getpwnam(name);
    return entry ? std::make_optional(entry->pw_uid) : std::nullopt;
}

std::function<void()> OtherAccount::asTheAccount() const {
    // The ids are copied into the lambda so it outlives this object; a failed switch ends the
    // child with status 126 rather than starting the program as the wrong user.
    return [uid = m_uid, gid = m_gid, groups = m_groups] {
        // The user last: once it is set, nothing else may be.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
            ::_exit(126);
    };
}

bool OtherAccount::run(const std::function<bool(QString& said)>& work, QString* said) const {
    int pipe[2];
    if (::pipe(pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        ADD_FAILURE() << "no process for the account";
        return false;
    }
    // In the child, a failed switch exits with status 2, which the parent reports on its own;
    // otherwise the work's text goes to the pipe and its result becomes status 0 or 1.
    if (child == 0) {
        ::close(pipe[0]);
        // The user last: once it is set, nothing else may be.
        if (::setgroups(m_groups.size(), m_groups.data()) != 0 || ::setgid(m_gid) != 0 ||
            ::setuid(m_uid) != 0)
            ::_exit(2);
        QString text;
        const bool done = work(text);
        const QByteArray bytes = text.toUtf8();
        (void)::write(pipe[1], bytes.constData(), size_t(bytes.size()));
        ::_exit(done ? 0 : 1);
    }
    ::close(pipe[1]);
    // With the parent's write end closed above, read returns 0 once the child has exited, which
    // ends the loop.
    QByteArray text;
    pollfd waiting{pipe[0], POLLIN, 0};
    char buffer[512];
    for (;;) {
        // Each wait lasts up to 30 s; silence that long, or a poll error, kills the child, and the
        // waitpid below still reaps it.
        if (::poll(&waiting, 1, kChildMs) <= 0) {
            ::kill(child, SIGKILL); // took too long
            break;
        }
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    ::close(pipe[0]);
    int status = 0;
    const bool ended = ::waitpid(child, &status, 0) == child;
    EXPECT_TRUE(ended) << "the account's process was not made or not waited for";
    EXPECT_FALSE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 2)
        << "the account could not be switched to";
    if (said)
        *said = QString::fromUtf8(text);
    // The result is true only for a normal exit with status 0; a killed child, or one whose work
    // gave false, returns false, and any text it said is still handed back.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
