#pragma once

#include <QString>

#include <optional>

// Which file stands at a path and when it last changed. A file replaced, written to or touched
// gets another stamp, except by a change dated in the same tick of the file system's clock as
// the one before it: only the content can tell that one.
struct FileStamp {
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    // Any change of the content or of the file's attributes dates it anew, to the file system's
    // now: no program can set it back.
    qint64 ChangedNs = 0;

    // Nothing when no file stands there.
    static std::optional<FileStamp> Of(const QString& path);
    // The clock that the file system dates changes by: the kernel's wall clock of ticks, not the
    // program's clock, which tests set.
    static qint64 ClockNs();

    // Whether a change made after the moment knownAtNs (of ClockNs()) could leave the file with
    // this very stamp: it could while that moment lies within the tick of the last change.
    bool MayChangeUnseenAfter(qint64 knownAtNs) const;

    bool operator==(const FileStamp&) const = default;
};
