/*
 * Adds the account, owner, group and mode to a device's open error when the refusal is about
 * permissions. userName and groupName fall back to the numeric id when no name is found.
 */
#include "DeviceAccess.h"

#include "SystemAccount.h"

#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace DeviceAccess {
namespace {

QString userName(uid_t uid) {
    const std::optional<SystemAccount> user = SystemAccount::ofUser(uid);
    return user ? QString::fromLocal8Bit(user->name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const group* found = ::getgrgid(gid);
    return found ? QString::fromLocal8Bit(found->gr_name) : QString::number(gid);
}

QString modeText(mode_t mode) {
    // Keeps the permission, set-id and sticky bits as four octal digits: mode 020660 gives "0660".
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace

QString Reason(const QString& device, const QString& error) {
    const QByteArray name = QFile::encodeName(device);
    struct stat status {};
    // The detail is added only when access refuses with EACCES and stat then succeeds. Because of
    // the short-circuit, errno is read right after access fails.
    if (::access(name.constData(), R_OK | W_OK) == 0 || errno != EACCES ||
        ::stat(name.constData(), &status) != 0)
        return error;
    return error +
           QStringLiteral(": the account '%1' may not read and write '%2' (owner %3, group %4, "
                          "mode %5). Let the account into the device's group '%4' (and log in "
                          "again), or have the port set to a device the account may use.")
               .arg(userName(::geteuid()), device, userName(status.st_uid),
                    groupName(status.st_gid), modeText(status.st_mode));
}

} // namespace DeviceAccess
