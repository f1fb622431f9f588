/*
 * Gives a file the writer has just made the owner, group and access bits of the file it stands
 * for. standingAt and keptMode say what that is and which bits to copy; takeOver works out the
 * mode, has keep change owner and group, and sets the mode only afterwards. Where the process may
 * not give the file away, keep settles for the group and accepts the result only when the owner's
 * group or everyone's bits still grant what it needs.
 */
#include "FileOwner.h"

#include "SystemAccount.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOwner {
namespace {

// Room for the account's groups; an account in more makes getgrouplist fail, and it is then taken
// as in its primary group alone.
constexpr int kMostGroups = 1024;

bool isInGroup(const SystemAccount& account, gid_t group) {
    if (account.group == group)
        return true;
    std::vector<gid_t> groups(kMostGroups);
    int count = kMostGroups;
    if (::getgrouplist(account.name.constData(), account.group, groups.data(), &count) < 0)
        return false;
    groups.resize(size_t(count));
    return std::find(groups.cbegin(), groups.cend(), group) != groups.cend();
}

// Whether the owner of the file it stands for may still do what it needs with the file made.
bool ownerKeepsAccess(const struct stat& standsFor, const struct stat& made, mode_t mode,
                      mode_t ownerNeeds) {
    // An administrator's account opens any file.
    if (standsFor.st_uid == 0 || made.st_uid == standsFor.st_uid)
        return true;
    const std::optional<SystemAccount> owner = SystemAccount::ofUser(standsFor.st_uid);
    // The owner, no longer the file's owner, gets the group bits when it is in the file's group
    // and everyone's bits otherwise (or when its account is unknown): for mode 0640 in its group
    // that is 4, so read alone passes and read with write (6) fails.
    const mode_t bits = owner && isInGroup(*owner, made.st_gid) ? (mode >> 3) & 07 : mode & 07;
    return (bits & ownerNeeds) == ownerNeeds;
}

// Falls back to the number when no account has that uid.
QString accountName(uid_t uid) {
    const std::optional<SystemAccount> account = SystemAccount::ofUser(uid);
    return account ? QStringLiteral("the account '%1'").arg(QString::fromLocal8Bit(account->name))
                   : QStringLiteral("the account numbered %1").arg(uid);
}

} // namespace

std::optional<struct stat> standingAt(const QByteArray& name) {
    struct stat file {};
    struct stat named {};
    // stat follows a link for the mode and fails when it leads nowhere; lstat gives the owner and
    // group of the link itself.
    if (::stat(name.constData(), &file) != 0 || ::lstat(name.constData(), &named) != 0)
        return std::nullopt;
    file.st_uid = named.st_uid;
    file.st_gid = named.st_gid;
    return file;
}

std::optional<mode_t> keptMode(const struct stat& standsFor) {
    if (!S_ISREG(standsFor.st_mode))
        return std::nullopt;
    return standsFor.st_mode & 07777;
}

int keep(int fd, const struct stat& standsFor, mode_t mode, mode_t ownerNeeds) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return errno;
    if (made.st_uid == standsFor.st_uid && made.st_gid == standsFor.st_gid)
        return 0;
    if (::fchown(fd, standsFor.st_uid, standsFor.st_gid) == 0)
        return 0;
    // Not allowed to give the file away: its group at least, where this account is of it.
    (void)::fchown(fd, uid_t(-1), standsFor.st_gid);
    // Read back, since the group change above may not have happened.
    if (::fstat(fd, &made) != 0)
        return errno;
    return ownerKeepsAccess(standsFor, made, mode, ownerNeeds) ? 0 : EPERM;
}

int takeOver(int fd, const struct stat& standsFor, mode_t mask, mode_t ownerNeeds) {
    const std::optional<mode_t> kept = keptMode(standsFor);
    struct stat made {};
    if (!kept && ::fstat(fd, &made) != 0)
        return errno;
    // For mode 0644 the owner's access is 6, so with needs kRead|kWrite the owner must keep both;
    // for 0444 only read is asked.
    const mode_t mode = kept ? *kept & mask : made.st_mode & 07777;
    if (const int error = keep(fd, standsFor, mode, ownersAccess(mode) & ownerNeeds); error != 0)
        return error;
    // The mode last: a change of owner may clear some of its bits.
    return kept && ::fchmod(fd, mode) != 0 ? errno : 0;
}

QString refusal(const QString& what, const struct stat& standsFor) {
    return QStringLiteral("%1 belongs to %2, which could not use a file that %3 makes for it")
        .arg(what, accountName(standsFor.st_uid), accountName(::geteuid()));
}

} // namespace FileOwner
