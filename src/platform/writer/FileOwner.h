#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/stat.h>

// A file the writer makes to stand for another (a replaced file's new content, the lock beside
// a file, the record key in a data root) belongs to the account of that other, not to the
// process that made it: an administrator's program changing a user's folder within its own data
// root would otherwise leave the user files it cannot use (on the user's data root it runs as
// the user from its start, DataRootOwner), and an account sharing a profile through a group one
// the other cannot.
namespace FileOwner {

inline constexpr mode_t kRead = 04;
inline constexpr mode_t kWrite = 02;

// What the owner may do with a file of the mode (kRead, kWrite).
constexpr mode_t ownersAccess(mode_t mode) {
    return (mode >> 6) & (kRead | kWrite);
}

// What a file made for the name stands for: the file there, its mode that of the file a link
// there leads to, its owner and group those of what stands at the name (a link is the user's
// own, whoever's file it leads to). Nothing when nothing is there, or a link there leads nowhere.
std::optional<struct stat> standingAt(const QByteArray& name);

// The access bits a file made for the name keeps: those of the plain file it stands for. Nothing
// for anything else (a device, a folder): a link to /dev/null gives no file open to everyone, the
// file made takes the program's default.
std::optional<mode_t> keptMode(const struct stat& standsFor);

// Gives the open file the owner and group of the file it stands for (standsFor), where this
// process may. 0 when done, or when the owner keeps, through the group or everyone's bits of the
// mode the file is to have, the access it needs (kRead, kWrite); EPERM when the file would be
// one its owner cannot use.
int keep(int fd, const struct stat& standsFor, mode_t mode, mode_t ownerNeeds);

// keep() for a file just made for the name (standsFor): within mask, the access bits it keeps
// (keptMode) become its mode exactly, whatever the umask; one made for anything else keeps the
// mode it was made with. Of what its mode gives the owner, the owner keeps what ownerNeeds names.
int takeOver(int fd, const struct stat& standsFor, mode_t mask, mode_t ownerNeeds);

// Why keep() refused, in words that name both accounts: "<what> belongs to the account 'ann',
// which could not use a file that the account 'bob' makes for it".
QString refusal(const QString& what, const struct stat& standsFor);

} // namespace FileOwner
