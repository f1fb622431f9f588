// A file the writer makes in place of another, and the lock beside it, stay the account's whose
// file it is: an administrator's program changing a user's profile leaves files the user goes on
// changing; an account that may not give a file away refuses a save its owner could not use.
#include "DataRoot.h"
#include "FileChangeLock.h"
#include "FileReplacement.h"
#include "IniFile.h"
#include "OtherAccount.h"
#include "PrivateProfile.h"
#include "RecordKey.h"
#include "ReportedLines.h"
#include "StoppedSave.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kUnknownAccount = 12345; // an owner no account of the machine has

struct stat statusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

void setOwner(const QString& path, uid_t uid, gid_t gid, mode_t mode) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// The account that plays the user, and the group its files have.
struct User {
    OtherAccount account;
    gid_t group;
};

std::optional<User> nobody(const std::vector<const char*>& groups = {}) {
    const std::optional<OtherAccount> account = OtherAccount::named("nobody", groups);
    const std::optional<gid_t> group = OtherAccount::group("nogroup");
    if (!account || !group)
        return std::nullopt;
    return User{*account, *group};
}

// Whether every account may pass through each folder above the test's data root.
bool passableByEveryone() {
    for (QDir folder = QFileInfo(TestEnvironment::dataRoot()).dir();; folder.cdUp()) {
        if (!(QFileInfo(folder.path()).permissions() & QFile::ExeOther))
            return false;
        if (folder.isRoot())
            return true;
    }
}

#define SKIP_WITHOUT_ACCOUNTS(user)                                                                \
    if (!OtherAccount::reason().isEmpty())                                                         \
        GTEST_SKIP() << OtherAccount::reason().toStdString();                                      \
    if (!(user))                                                                                   \
        GTEST_SKIP() << "not run here: the machine has no account 'nobody' of group 'nogroup'";    \
    if (!passableByEveryone())                                                                     \
    GTEST_SKIP() << "not run here: another account cannot reach the temporary folder "             \
                 << TestEnvironment::dataRoot().toStdString()

// A user's data root, its profile and its files the user's alone (0600), below a folder every
// account may pass through.
class UsersProfile {
public:
    explicit UsersProfile(const User& user, const QString& name) {
        const QString top = TestEnvironment::dataRoot();
        EXPECT_EQ(::chmod(QFile::encodeName(top).constData(), 0755), 0);
        m_root = top + '/' + name;
        EXPECT_TRUE(QDir().mkpath(profile()));
        for (const QString& file : files())
            TestFiles::write(file, "[General]\r\n");
        for (const QString& path : QStringList{m_root, profile()} + files())
            setOwner(path, user.account.uid(), user.group, QFileInfo(path).isDir() ? 0700 : 0600);
        DataRoot::setRoot(m_root);
    }

    QString profile() const { return m_root + "/profile"; }
    QString settings() const { return profile() + "/Settings.ini"; }
    QString cartGroups() const { return profile() + "/CartGroups.ini"; }
    QStringList files() const { return {settings(), cartGroups()}; }

private:
    QString m_root;
};

// A change of the profile as the programs make them, writing the value given.
struct ProfileChange {
    const char* name;
    std::function<bool(const UsersProfile& profile, const QString& value)> change;
};

bool valueWritten(const UsersProfile& profile, const QString& value) {
    return PrivateProfile::writeString("General", value, "1", profile.settings()) &&
           PrivateProfile::writeString("General", value, "1", profile.cartGroups());
}

// As the settings object saves both files: together, under both locks.
bool filesSavedTogether(const UsersProfile& profile, const QString& value) {
    FileReplacement both;
    IniFile settings(profile.settings());
    IniFile groups(profile.cartGroups());
    for (IniFile* ini : {&settings, &groups}) {
        if (!ini->loadForChange(both))
            return false;
        ini->writeString("General", value, "1");
    }
    return settings.saveInto(both) && groups.saveInto(both) && both.commit();
}

// Root and the user on one profile, the user's change first or the administrator's: after the
// administrator's change and its lock, the user changes its files again, and they stay its own,
// with every value written.
TEST(FileOwner, AfterAnAdministratorsChangeTheUserChangesItsFilesAgainAndKeepsThem) {
    const std::optional<User> user = nobody();
    SKIP_WITHOUT_ACCOUNTS(user);
    int round = 0;
    for (const ProfileChange& change :
         {ProfileChange{"a value written", valueWritten},
          ProfileChange{"files saved together", filesSavedTogether}}) {
        for (const bool userFirst : {false, true}) {
            SCOPED_TRACE(std::string(change.name) + (userFirst ? ", the user first" : ""));
            const UsersProfile profile(*user, QString::number(++round));
            QStringList values;
            const auto asUser = [&](const QString& value) {
                QString said;
                const bool made = user->account.run(
                    [&](QString& text) {
                        const ReportedLines reported;
                        const bool done = change.change(profile, value);
                        text = reported.text();
                        return done;
                    },
                    &said);
                EXPECT_TRUE(made) << said.toStdString();
                values << value;
            };
            if (userFirst)
                asUser("ByTheUserBefore");
            ASSERT_TRUE(change.change(profile, "ByTheAdministrator"));
            values << "ByTheAdministrator";
            asUser("ByTheUser");

            QStringList made = profile.files();
            for (const QString& file : profile.files())
                made << FileChangeLock::lockFileName(file);
            if (QFileInfo::exists(RecordKey::keyFile()))
                made << RecordKey::keyFile();
            for (const QString& path : made) {
                const struct stat status = statusOf(path);
                EXPECT_EQ(status.st_uid, user->account.uid()) << path.toStdString();
                EXPECT_EQ(status.st_gid, user->group) << path.toStdString();
                EXPECT_EQ(status.st_mode & 07777, 0600u) << path.toStdString();
            }
            for (const QString& file : profile.files()) {
                IniFile stored(file);
                ASSERT_TRUE(stored.load());
                for (const QString& value : values)
                    EXPECT_EQ(stored.readString("General", value), "1")
                        << file.toStdString() << ' ' << value.toStdString();
            }
            EXPECT_EQ(StoppedSave::leftIn({profile.profile()}), QStringList());
        }
    }
}

// How an account that is not the owner changes the file.
enum class Way { UnderItsLock, Replaced };

struct NotTheOwners {
    const char* name;
    const char* owner; // nullptr: an owner the machine has no account for
    const char* group;
    mode_t mode;
    std::vector<const char*> actorsGroups; // beside nobody's own
    Way way;
    bool saved;
    const char* said; // what a refusal says before why, %1 the file
};

// An account that may neither give a file away nor read every file (here nobody) changes
// another's file in a folder both may write: where the owner goes on using the file through its
// group or everyone's access, the save is made; where it could not, it is refused and said, and
// the file, its owner and its folder stay as they were.
TEST(FileOwner, AnAccountThatCannotGiveTheFileBackSavesOnlyWhatTheOwnerCanStillUse) {
    const std::optional<User> user = nobody();
    SKIP_WITHOUT_ACCOUNTS(user);
    if (!OtherAccount::user("daemon") || !OtherAccount::group("daemon") ||
        ::getpwuid(kUnknownAccount))
        GTEST_SKIP() << "not run here: the machine has no account 'daemon', or has one numbered "
                     << kUnknownAccount;
    const QString refused = ": it belongs to the account 'daemon', which could not use a file that "
                            "the account 'nobody' makes for it";
    const NotTheOwners cases[] = {
        {"shared through a group the owner is of",
         "daemon",
         "daemon",
         0660,
         {"daemon"},
         Way::UnderItsLock,
         true,
         ""},
        {"open to everyone, of an owner without an account",
         nullptr,
         nullptr,
         0666,
         {},
         Way::Replaced,
         true,
         ""},
        {"readable through a group the owner is not of",
         "daemon",
         "nogroup",
         0640,
         {},
         Way::UnderItsLock,
         false,
         "'%1' cannot be changed: its lock cannot be made"},
        {"the same, replaced without its lock",
         "daemon",
         "nogroup",
         0640,
         {},
         Way::Replaced,
         false,
         "Cannot write '%1'"},
    };
    ::chmod(QFile::encodeName(TestEnvironment::dataRoot()).constData(), 0755);
    int round = 0;
    for (const NotTheOwners& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<User> actor = nobody(each.actorsGroups);
        ASSERT_TRUE(actor);
        const QString folder = TestEnvironment::dataRoot() + "/shared" + QString::number(++round);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString file = folder + "/Settings.ini";
        TestFiles::write(file, "[General]\r\n");
        const uid_t owner = each.owner ? *OtherAccount::user(each.owner) : kUnknownAccount;
        const gid_t group = each.group ? *OtherAccount::group(each.group) : kUnknownAccount;
        setOwner(file, owner, group, each.mode);
        const QByteArray stamp = TestFiles::stamp(file);

        QString said;
        const bool saved = actor->account.run(
            [&](QString& text) {
                if (each.way == Way::Replaced)
                    return FileReplacement::write(file, "[General]\r\nOther=1\r\n", &text);
                const ReportedLines reported;
                const bool done = PrivateProfile::writeString("General", "Other", "1", file);
                text = reported.text();
                return done;
            },
            &said);
        const struct stat status = statusOf(file);
        EXPECT_EQ(status.st_mode & 07777, each.mode);
        if (each.saved) {
            EXPECT_TRUE(saved) << said.toStdString();
            EXPECT_TRUE(TestFiles::read(file).contains("Other=1"));
            EXPECT_EQ(status.st_uid, actor->account.uid());
            // Its group where the account is of it, so that the owner goes on through it.
            EXPECT_EQ(status.st_gid, each.group ? group : actor->group);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_TRUE(said.contains(QString(each.said).arg(file) + refused))
                << said.toStdString();
            EXPECT_EQ(TestFiles::stamp(file), stamp);
            EXPECT_EQ(status.st_uid, owner);
            EXPECT_EQ(status.st_gid, group);
            EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                      QStringList{"Settings.ini"});
        }
        const QString lockFile = FileChangeLock::lockFileName(file);
        if (each.saved && each.way == Way::UnderItsLock) {
            const struct stat lock = statusOf(lockFile);
            EXPECT_EQ(lock.st_gid, group) << "the owner takes the lock through its group";
            EXPECT_EQ(lock.st_mode & 07777, each.mode);
        }
    }
}

// A link the user made at a name of its own, to another account's file (a library's take): a
// save of the name by the user or by an administrator, under its lock, gives the name a file of
// the link's owner with the mode of the file it led to, and its lock is the link owner's too;
// the other account's file keeps its bytes and its owner.
TEST(FileOwner, ALinkAtTheNameGivesWayToAFileOfTheLinksOwner) {
    const std::optional<User> user = nobody();
    SKIP_WITHOUT_ACCOUNTS(user);
    const std::optional<uid_t> daemon = OtherAccount::user("daemon");
    const std::optional<gid_t> daemonGroup = OtherAccount::group("daemon");
    if (!daemon || !daemonGroup)
        GTEST_SKIP() << "not run here: the machine has no account 'daemon'";
    ::chmod(QFile::encodeName(TestEnvironment::dataRoot()).constData(), 0755);
    const QString take = TestEnvironment::dataRoot() + "/library/take.wav";
    TestFiles::write(take, "the library's take");
    setOwner(take, *daemon, *daemonGroup, 0644);
    const auto savedUnderLock = [](const QString& cart, QString& said) {
        const FileChangeLock lock(cart);
        if (!lock.isHeld()) {
            said = lock.refusal();
            return false;
        }
        return FileReplacement::write(cart, "the cart's own audio", &said);
    };
    for (const bool byTheUser : {true, false}) {
        SCOPED_TRACE(byTheUser ? "saved by the user" : "saved by an administrator");
        const QString folder =
            TestEnvironment::dataRoot() + (byTheUser ? "/audio-user" : "/audio-admin");
        ASSERT_TRUE(QDir().mkpath(folder));
        setOwner(folder, user->account.uid(), user->group, 0755);
        const QString cart = folder + "/1001.wav";
        ASSERT_TRUE(QFile::link(take, cart));
        ASSERT_EQ(::lchown(QFile::encodeName(cart).constData(), user->account.uid(), user->group),
                  0);

        QString said;
        const bool saved =
            byTheUser ? user->account.run([&](QString& text) { return savedUnderLock(cart, text); },
                                          &said)
                      : savedUnderLock(cart, said);
        EXPECT_TRUE(saved) << said.toStdString();
        for (const QString& path : {cart, FileChangeLock::lockFileName(cart)}) {
            const struct stat status = statusOf(path);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << path.toStdString();
            EXPECT_EQ(status.st_uid, user->account.uid()) << path.toStdString();
            EXPECT_EQ(status.st_gid, user->group) << path.toStdString();
        }
        EXPECT_EQ(TestFiles::read(cart), "the cart's own audio");
        EXPECT_EQ(statusOf(cart).st_mode & 07777, 0644u);
        EXPECT_EQ(TestFiles::read(take), "the library's take");
        EXPECT_EQ(statusOf(take).st_uid, *daemon);
        EXPECT_EQ(statusOf(take).st_gid, *daemonGroup);
    }
}

// How a save reaches a name that is a link to something that is no plain file.
struct NoPlainFile {
    const char* name;
    std::function<QString()> make; // what the link leads to, made where it is not there
    bool isDevice;
};

struct NameSave {
    const char* name;
    std::function<bool(const QString& name)> save;
};

// A link at a name to a device or to a folder open to everyone: a save of the name, by itself,
// under its lock or with another file, makes a plain file of the program's default access there,
// never one that everyone may write, and leaves what the link led to as it was.
TEST(FileOwner, ALinkToSomethingOtherThanAPlainFileGivesWayToAFileOfTheDefaultAccess) {
    const mode_t umaskBefore = ::umask(022);
    const NoPlainFile targets[] = {
        {"a device", [] { return QStringLiteral("/dev/null"); }, true},
        {"a folder open to everyone",
         [] {
             const QString shared = TestEnvironment::dataRoot() + "/shared";
             QDir().mkpath(shared);
             ::chmod(QFile::encodeName(shared).constData(), 0777);
             return shared;
         },
         false},
    };
    const NameSave ways[] = {
        {"replaced",
         [](const QString& name) {
             return FileReplacement::write(name, "[General]\r\nNew=1\r\n");
         }},
        {"changed under its lock",
         [](const QString& name) {
             return PrivateProfile::writeString("General", "New", "1", name);
         }},
        {"replaced with another file",
         [](const QString& name) {
             FileReplacement both;
             return both.add(name, "[General]\r\nNew=1\r\n") &&
                    both.add(name + ".other", "other") && both.commit();
         }},
    };
    int round = 0;
    for (const NoPlainFile& target : targets) {
        for (const NameSave& way : ways) {
            SCOPED_TRACE(std::string(target.name) + ", " + way.name);
            const QString leadsTo = target.make();
            const QString folder =
                TestEnvironment::dataRoot() + "/names" + QString::number(++round);
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString name = folder + "/Settings.ini";
            ASSERT_TRUE(QFile::link(leadsTo, name));

            const ReportedLines reported;
            const bool saved = way.save(name);
            const struct stat atName = statusOf(name);
            if (target.isDevice || saved) {
                EXPECT_TRUE(saved) << reported.text().toStdString();
                EXPECT_TRUE(S_ISREG(atName.st_mode));
                EXPECT_EQ(atName.st_mode & 07777, 0644u);
                EXPECT_TRUE(TestFiles::read(name).contains("New=1"));
            }
            for (const QFileInfo& made :
                 QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                EXPECT_EQ(statusOf(made.filePath()).st_mode & S_IWOTH, 0u)
                    << made.filePath().toStdString();
            }
            struct stat led {};
            ASSERT_EQ(::stat(QFile::encodeName(leadsTo).constData(), &led), 0);
            EXPECT_EQ(target.isDevice ? S_ISCHR(led.st_mode) : S_ISDIR(led.st_mode), true);
        }
    }
    ::umask(umaskBefore);
}

} // namespace
