#pragma once

#include <QString>

// The identity a file system gives itself and keeps under whatever number its device has after a
// restart (the kernel derives an ext4 or btrfs volume's from its UUID, a btrfs subvolume's from
// that and the subvolume). 0 where none can be read: the kernel gives none (a network share) or
// gives the device number again (XFS, FAT), which a restart may change.
namespace FileSystemIdentity {

// Of the file system that holds the path, whose device has the number given.
quint64 of(const QString& path, quint64 device);

} // namespace FileSystemIdentity
