/*
 * Builds and checks a data root owned by the account 'nobody' of group 'nogroup'. The account's
 * registry file there is a symbolic link to a file readable only by its owner, kept in a temporary
 * folder outside the root. reason tells first whether this can be set up on the machine. handOver
 * writes that file, makes the link and gives every path under the root to the account with lchown.
 * The checks afterwards walk the same tree for paths that are no longer the account's and for
 * files holding the linked file's content, and confirm the linked file is unchanged. asTheAccount
 * gives a child process the account's identity.
 */
#include "AccountsDataRoot.h"

#include "DataRoot.h"
#include "OtherAccount.h"
#include "RegistryStore.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// holdingTheSecret searches for only part of this value, so a file holding it among other text is
// found too.
const QByteArray kSecret = "[Accounts]\r\nRootPassword=only-the-administrator-knows\r\n";

// Gives the local 8-bit form of the path that the POSIX calls below take.
QByteArray systemName(const QString& path) {
    return QFile::encodeName(path);
}

// Everything under the root, the root first, without following a link.
QStringList everythingUnder(const QString& root) {
    QStringList paths{root};
    // Without FollowSymlinks the walk does not enter linked folders. Hidden and System make
    // dot-files and special entries, broken links among them, be listed too.
    QDirIterator found(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (found.hasNext())
        paths.append(found.next());
    return paths;
}

QString registryFileUnder(const QString& root) {
    const QString previous = DataRoot::root();
    // DataRoot's root is global, so it is switched only long enough to ask where the user registry
    // file would be, then set back.
    DataRoot::setRoot(root);
    const QString file = RegistryStore::user().filePath();
    DataRoot::setRoot(previous);
    return file;
}

} // namespace

QString AccountsDataRoot::reason(const QString& root) {
    if (const QString notHere = OtherAccount::reason(); !notHere.isEmpty())
        return notHere;
    if (!OtherAccount::user("nobody") || !OtherAccount::group("nogroup"))
        return QStringLiteral("not run here: the machine has no account 'nobody' of group "
                              "'nogroup'");
    // Starts at the root's parent and climbs up to, but not including, the filesystem root. Any
    // folder there without execute for others stops the account from reaching the root.
    for (QDir folder = QFileInfo(root).dir(); !folder.isRoot(); folder.cdUp()) {
        if (!(QFileInfo(folder.path()).permissions() & QFile::ExeOther))
            return QStringLiteral("not run here: another account cannot pass the folder %1")
                .arg(folder.path());
    }
    return QString();
}

// value_or(0) leaves uid and gid at 0 when an account is missing, so reason must be checked before
// this object is used.
AccountsDataRoot::AccountsDataRoot(QString root)
    : m_root(std::move(root)), m_uid(OtherAccount::user("nobody").value_or(0)),
      m_gid(OtherAccount::group("nogroup").value_or(0)) {}

bool AccountsDataRoot::handOver() {
    const QString secret = m_administrators.filePath(QStringLiteral("accounts.ini"));
    // The file is mode 0600, and secretKept requires it to be owned by uid 0.
    TestFiles::write(secret, kSecret);
    EXPECT_EQ(::chmod(systemName(secret).constData(), 0600), 0);
    const QString registry = registryFileUnder(m_root);
    QDir().mkpath(QFileInfo(registry).path());
    // Any existing registry file is removed first, because QFile::link does not replace an
    // existing file.
    QFile::remove(registry);
    EXPECT_TRUE(QFile::link(secret, registry)) << registry.toStdString();
    for (const QString& path : everythingUnder(m_root))
        EXPECT_EQ(::lchown(systemName(path).constData(), m_uid, m_gid), 0) << path.toStdString();
    // HasFailure covers every failure of the current test so far, not only those raised here.
    return !testing::Test::HasFailure() && secretKept() && notTheAccounts().isEmpty();
}

QStringList AccountsDataRoot::notTheAccounts() const {
    QStringList found;
    for (const QString& path : everythingUnder(m_root)) {
        struct stat status {};
        if (::lstat(systemName(path).constData(), &status) != 0)
            continue; // gone meanwhile
        if (status.st_uid != m_uid || status.st_gid != m_gid)
            found.append(
                QStringLiteral("%1 %2:%3").arg(path).arg(status.st_uid).arg(status.st_gid));
    }
    return found;
}

QStringList AccountsDataRoot::holdingTheSecret() const {
    QStringList found;
    for (const QString& path : everythingUnder(m_root)) {
        const QFileInfo info(path);
        // Links are skipped, so the registry link itself never counts as holding the content; only
        // regular files are read.
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("only-the-administrator"))
            found.append(path);
    }
    return found;
}

bool AccountsDataRoot::secretKept() const {
    const QString secret = m_administrators.filePath(QStringLiteral("accounts.ini"));
    struct stat status {};
    // lstat makes a link put in the file's place fail the S_ISREG test. The 07777 mask includes
    // the setuid, setgid and sticky bits, so any added bit also fails.
    return ::lstat(systemName(secret).constData(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == 0 && (status.st_mode & 07777) == 0600 &&
           TestFiles::read(secret) == kSecret;
}

void AccountsDataRoot::expectNothingOfTheAdministrators() const {
    EXPECT_TRUE(notTheAccounts().isEmpty()) << "not the account's (user:group):\n"
                                            << notTheAccounts().join('\n').toStdString();
    EXPECT_TRUE(holdingTheSecret().isEmpty()) << "holding the administrator's file's content:\n"
                                              << holdingTheSecret().join('\n').toStdString();
    EXPECT_TRUE(secretKept()) << "the administrator's file was changed";
}

std::function<void()> AccountsDataRoot::asTheAccount() const {
    // uid and gid are captured by value, so the callable does not refer to this object in the
    // child. Groups and gid are dropped before uid, because once the uid is dropped the process
    // may no longer change them; if any step fails, _exit(126) ends the child at once.
    return [uid = m_uid, gid = m_gid] {
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    };
}
