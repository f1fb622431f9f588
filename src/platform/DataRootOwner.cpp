#include "DataRootOwner.h"

#include "DataRoot.h"
#include "SystemAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataRootOwner {
namespace {

QString& decision() {
    static QString text;
    return text;
}

// Says why (with the step and the system's reason) and gives false.
bool refused(QString* why, const QString& text) {
    *why = text;
    return false;
}

bool failedAt(QString* why, const char* step) {
    return refused(why,
                   QStringLiteral("%1 failed: %2")
                       .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))));
}

// The groups first, the user last: once the user is the owner's, nothing else may change.
bool takeIdentity(const Owner& owner, const std::optional<SystemAccount>& account, gid_t group,
                  QString* why) {
    const bool groups =
        account ? ::initgroups(account->name.constData(), group) == 0 : ::setgroups(1, &group) == 0;
    if (!groups)
        return failedAt(why, account ? "initgroups" : "setgroups");
    if (::setresgid(group, group, group) != 0)
        return failedAt(why, "setresgid");
    if (::setresuid(owner.uid, owner.uid, owner.uid) != 0)
        return failedAt(why, "setresuid");
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    if (::getresuid(&real, &effective, &saved) != 0 ||
        ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0 || real != owner.uid ||
        effective != owner.uid || saved != owner.uid || realGroup != group ||
        effectiveGroup != group || savedGroup != group)
        return refused(why, QStringLiteral("the identity taken is not the owner's whole"));
    // With no rights left beyond the owner's, the process is the owner's own again: its files
    // under /proc stay its own to use.
    ::prctl(PR_SET_DUMPABLE, 1);
    return true;
}

// What the run's libraries find through its environment is the owner's too (the sound server of
// the owner's session, its home), never the administrator's, which the owner may not reach. The
// data root stays where it was found, since it may follow the folders changed here.
void takeEnvironment(uid_t uid, const std::optional<SystemAccount>& account) {
    qputenv(DataRoot::kEnvironmentVariable, QFile::encodeName(DataRoot::root()));
    for (const char* folder :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qunsetenv(folder);
    const QByteArray runtime = "/run/user/" + QByteArray::number(uid);
    struct stat status {};
    if (::stat(runtime.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == uid)
        qputenv("XDG_RUNTIME_DIR", runtime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
    if (!account)
        return;
    qputenv("HOME", account->home);
    qputenv("USER", account->name);
    qputenv("LOGNAME", account->name);
}

} // namespace

std::optional<Owner> OfRoot() {
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(DataRoot::root()));
    for (;;) {
        struct stat folder {};
        if (::stat(QFile::encodeName(path).constData(), &folder) == 0)
            return Owner{folder.st_uid, folder.st_gid};
        if (errno != ENOENT || QDir(path).isRoot())
            return std::nullopt;
        path = QFileInfo(path).path();
    }
}

bool ActAsOwner(QString* why) {
    decision().clear();
    if (::geteuid() != 0)
        return true;
    const std::optional<Owner> owner = OfRoot();
    if (!owner)
        return refused(
            why,
            QStringLiteral("whose the data root '%1' is cannot be read").arg(DataRoot::root()));
    if (owner->uid == 0)
        return true;
    const std::optional<SystemAccount> account = SystemAccount::ofUser(owner->uid);
    const gid_t group = account ? account->group : owner->gid;
    QString failed;
    if (!takeIdentity(*owner, account, group, &failed))
        return refused(why, QStringLiteral("the identity of the data root's owner (user %1, "
                                           "group %2) could not be taken: %3")
                                .arg(owner->uid)
                                .arg(group)
                                .arg(failed));
    takeEnvironment(owner->uid, account);
    const QString name = account ? QStringLiteral("'%1' (user %2)")
                                       .arg(QString::fromLocal8Bit(account->name))
                                       .arg(owner->uid)
                                 : QStringLiteral("user %1").arg(owner->uid);
    decision() = QStringLiteral("Runs as the data root's owner %1, group %2: the data root '%3' "
                                "is not the administrator's")
                     .arg(name)
                     .arg(group)
                     .arg(DataRoot::root());
    return true;
}

QString Decision() {
    return decision();
}

} // namespace DataRootOwner
