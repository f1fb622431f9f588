// The administrator's start on an account's data root goes on as the data root's owner, whole
// (user, group and further groups, with no way back), and keeps the priority its threads ask for;
// its start on a data root of its own keeps its identity.
#include "DataRootOwner.h"
#include "DataRoot.h"
#include "OtherAccount.h"
#include "SystemAccount.h"
#include "TestEnvironment.h"
#include "ThreadPriority.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr uid_t kUnknownAccount = 12345; // an owner no account of the machine has

// The identity the process should have afterwards; groups is kept sorted so it compares with == to
// the sorted getgroups list.
struct Identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups; // sorted
};

// Builds nobody's full identity from the account database: its primary group plus every group
// getgrouplist finds, with the count it writes back cutting the buffer down, and then sorted.
Identity nobodysIdentity() {
    const passwd* entry = ::getpwnam("nobody");
    std::vector<gid_t> groups(1024);
    int count = int(groups.size());
    ::getgrouplist("nobody", entry->pw_gid, groups.data(), &count);
    groups.resize(size_t(std::max(count, 0)));
    std::sort(groups.begin(), groups.end());
    return {entry->pw_uid, entry->pw_gid, groups};
}

// What the process is now, in words a failure shows.
QString differences(const Identity& expected) {
    // Checks real, effective and saved IDs each, so a process that kept the administrator as its
    // saved user still shows up. An empty answer means all of them match.
    QStringList found;
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    ::getresuid(&real, &effective, &saved);
    ::getresgid(&realGroup, &effectiveGroup, &savedGroup);
    for (const uid_t uid : {real, effective, saved})
        if (uid != expected.uid)
            found << QStringLiteral("user %1").arg(uid);
    for (const gid_t gid : {realGroup, effectiveGroup, savedGroup})
        if (gid != expected.gid)
            found << QStringLiteral("group %1").arg(gid);
    // The first getgroups call only counts the groups, so the vector is sized before the second
    // call fills it.
    std::vector<gid_t> groups(size_t(std::max(::getgroups(0, nullptr), 0)));
    ::getgroups(int(groups.size()), groups.data());
    std::sort(groups.begin(), groups.end());
    if (groups != expected.groups)
        found << QStringLiteral("%1 further groups").arg(groups.size());
    return found.join(", ");
}

struct StartCase {
    const char* name;
    std::optional<uid_t> owner; // the data root's, nothing for the administrator's own
    gid_t group;
    bool made; // the data root made already, or only the folder above it
};

TEST(DataRootOwner, AnAdministratorsStartTakesTheOwnersIdentityWhole) {
    if (const QString why = OtherAccount::reason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const std::optional<uid_t> nobody = OtherAccount::user("nobody");
    const std::optional<gid_t> nogroup = OtherAccount::group("nogroup");
    // The third case needs an owner that no account has, so a machine where getpwuid finds
    // kUnknownAccount cannot run it.
    if (!nobody || !nogroup || ::getpwuid(kUnknownAccount))
        GTEST_SKIP() << "not run here: the machine has no account 'nobody' of group 'nogroup', or "
                        "has one numbered "
                     << kUnknownAccount;
    // Forked as the administrator, so that the test's own process keeps its identity.
    const std::optional<OtherAccount> administrator = OtherAccount::named("root");
    ASSERT_TRUE(administrator);
    // Only cases with an owner chown their folder. The administrator's own case keeps the folder
    // as mkpath made it.
    const StartCase cases[] = {
        {"an account's data root", *nobody, *nogroup, true},
        {"an account's data root not made yet", *nobody, *nogroup, false},
        {"of an owner without an account", kUnknownAccount, kUnknownAccount, true},
        {"the administrator's own", std::nullopt, 0, true},
    };
    int round = 0;
    for (const StartCase& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh folder for each case, so one case's chown cannot reach another.
        const QString folder = TestEnvironment::dataRoot() + "/root" + QString::number(++round);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (each.owner) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), *each.owner, each.group), 0);
        }
        // For the not-made case the data root lies two levels below the owned folder. The case
        // still expects nobody's identity, taken from the folder above.
        const QString root = each.made ? folder : folder + "/not/made";
        // The administrator's own root expects user and group 0, with its further groups filled in
        // at run time. The unknown owner expects kUnknownAccount as user, group and only further
        // group, since no account entry lists any other.
        const Identity expected =
            !each.owner ? Identity{0, 0, {}}
            : *each.owner == *nobody
                ? nobodysIdentity()
                : Identity{kUnknownAccount, kUnknownAccount, {kUnknownAccount}};
        QString said;
        const bool ran = administrator->run(
            [&](QString& text) {
                // Taken before ActAsOwner, so the administrator's own case can expect its further
                // groups unchanged.
                std::vector<gid_t> before(size_t(std::max(::getgroups(0, nullptr), 0)));
                ::getgroups(int(before.size()), before.data());
                DataRoot::setRoot(root);
                QString why;
                if (!DataRootOwner::ActAsOwner(&why)) {
                    text = "refused: " + why;
                    return false;
                }
                Identity now = expected;
                if (!each.owner) {
                    std::sort(before.begin(), before.end());
                    now.groups = before;
                }
                QStringList wrong;
                if (const QString differs = differences(now); !differs.isEmpty())
                    wrong << "runs as " + differs;
                const QString decision = DataRootOwner::Decision();
                // A change of identity must log a line that names the data root. No change must
                // log none.
                if (each.owner && !decision.contains(root))
                    wrong << "the debug log's line: " + decision;
                if (!each.owner && !decision.isEmpty())
                    wrong << "the debug log's line: " + decision;
                if (each.owner && qEnvironmentVariable(DataRoot::kEnvironmentVariable) != root)
                    wrong << "the data root moved to " +
                                 qEnvironmentVariable(DataRoot::kEnvironmentVariable);
                // The administrator's runtime folder must not be left in the environment once the
                // identity has changed.
                if (each.owner && qgetenv("XDG_RUNTIME_DIR") == "/run/user/0")
                    wrong << "the administrator's runtime folder is kept";
                if (const std::optional<SystemAccount> account =
                        each.owner ? SystemAccount::ofUser(*each.owner) : std::nullopt;
                    account && qgetenv("HOME") != account->home)
                    wrong << "the home is " + qEnvironmentVariable("HOME");
                // If setuid(0) succeeds, the administrator's identity is still held somewhere (as
                // the saved user), so the drop could be undone.
                if (each.owner && ::setuid(0) == 0)
                    wrong << "it could take the administrator's identity again";
                text = wrong.join("; ");
                return wrong.isEmpty();
            },
            &said);
        // Each case runs in a child forked as the administrator. said carries that child's list of
        // what went wrong.
        EXPECT_TRUE(ran) << said.toStdString();
    }
}

// Sent back as the whole text, so the parent can tell this one shortfall from a failure and skip
// instead.
constexpr char kNoLimitHere[] = "the nice limit could not be raised here";

// The levels taken before the identity changes: the starting thread's own, the session's, and the
// right of the threads it starts later to theirs (where the administrator may raise the limit).
TEST(DataRootOwner, AnAdministratorsStartKeepsThePriorityItAsksFor) {
    if (const QString why = OtherAccount::reason(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const std::optional<uid_t> nobody = OtherAccount::user("nobody");
    const std::optional<gid_t> nogroup = OtherAccount::group("nogroup");
    if (!nobody || !nogroup)
        GTEST_SKIP() << "not run here: the machine has no account 'nobody' of group 'nogroup'";
    const QString root = TestEnvironment::dataRoot() + "/account";
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(::chown(QFile::encodeName(root).constData(), *nobody, *nogroup), 0);
    const std::optional<OtherAccount> administrator = OtherAccount::named("root");
    ASSERT_TRUE(administrator);
    QString said;
    const bool ran = administrator->run(
        [&](QString& text) {
            DataRoot::setRoot(root);
            // All three are asked for while still the administrator, before ActAsOwner changes the
            // identity.
            const QString session = ThreadPriority::RaiseSession();
            ThreadPriority::RaiseCallingThread();
            ThreadPriority::KeepRightToRaise();
            QString why;
            if (!DataRootOwner::ActAsOwner(&why) || ::geteuid() != *nobody) {
                text = "refused: " + why;
                return false;
            }
            QStringList wrong;
            // On Linux this gives the calling thread's own nice value, which RaiseCallingThread
            // set before the change.
            if (::getpriority(PRIO_PROCESS, 0) != ThreadPriority::kWantedNice)
                wrong << QStringLiteral("the starting thread runs at nice %1")
                             .arg(::getpriority(PRIO_PROCESS, 0));
            if (ThreadPriority::RaiseSession() != session)
                wrong << "the session's level went from " + session + " to " +
                             ThreadPriority::RaiseSession();
            rlimit limit{};
            ::getrlimit(RLIMIT_NICE, &limit);
            // RLIMIT_NICE gives the lowest nice allowed as 20 minus its value. A thread may reach
            // kWantedNice only when the limit is at least 20 - kWantedNice; a wanted nice of -5,
            // for instance, needs 25.
            if (limit.rlim_cur < rlim_t(20 - ThreadPriority::kWantedNice)) {
                wrong << kNoLimitHere;
            } else {
                QString thread;
                // A thread started after the change must still be able to raise itself, and
                // answers "nice N" when it does.
                std::thread([&thread] { thread = ThreadPriority::RaiseCallingThread(); }).join();
                if (thread != QStringLiteral("nice %1").arg(ThreadPriority::kWantedNice))
                    wrong << "a thread started afterwards: " + thread;
            }
            text = wrong.join("; ");
            return wrong.isEmpty();
        },
        &said);
    // said equals kNoLimitHere only when that was the sole shortfall. Any other problem, alone or
    // with it, still fails below.
    if (said == kNoLimitHere)
        GTEST_SKIP() << "the threads started afterwards not run here: the administrator here may "
                        "not raise a limit (it lacks CAP_SYS_RESOURCE); the rest holds";
    EXPECT_TRUE(ran) << said.toStdString();
}

} // namespace
