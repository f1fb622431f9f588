#pragma once

#include <QString>

#include <optional>

// Which file stands at a path and in what state: its device and inode, size and modification
// time. Equal identities mean the very same file, unchanged in between (a rename over it or a
// write to it gives another).
struct FileIdentity {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    long long Size = -1;
    long long ModifiedSeconds = 0;
    long long ModifiedNanoseconds = 0;
    bool Regular = false; // a plain file, not a folder or a device

    bool operator==(const FileIdentity&) const = default;
    qint64 ModifiedMs() const { return ModifiedSeconds * 1000 + ModifiedNanoseconds / 1000000; }

    // Nothing when no file can be found there.
    static std::optional<FileIdentity> Of(const QString& path);
};
