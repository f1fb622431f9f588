#pragma once

#include <QString>

#include <optional>

// Which file or folder stands at a path and in what state. A file replaced, written to or
// touched gets another stamp, except by a change dated in the same tick of the file system's
// clock as the one before it: only the content can tell that one.
struct FileStamp {
    // File: a plain file, not a device, link or pipe; Link only where links are not followed.
    enum class Kind { File, Folder, Link, Other };
    // Whether a link at the path is stamped itself or stands for what it points to.
    enum class Links { Followed, NotFollowed };

    quint64 Device = 0;
    quint64 Inode = 0;
    Kind Type = Kind::Other;
    // When it came to be; 0 where the file system keeps no birth time. The inode alone may be
    // given again to one made after this one was removed.
    qint64 BornNs = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    // Any change of the content or of the file's attributes dates it anew, to the file system's
    // now: no program can set it back.
    qint64 ChangedNs = 0;

    // Nothing when no file stands there.
    static std::optional<FileStamp> Of(const QString& path, Links links = Links::Followed);
    // The file held open by the descriptor; nothing when it is no open file.
    static std::optional<FileStamp> OfOpen(int fd);
    // The clock that the file system dates changes by: the kernel's wall clock of ticks, not the
    // program's clock, which tests set.
    static qint64 ClockNs();

    // The very same file or folder, whatever it holds now: a folder's size and times change
    // with what stands in it.
    bool IsSameEntry(const FileStamp& other) const;
    // The same file holding what it held, going by its size and modification time; unlike ==,
    // a change of its attributes alone does not count.
    bool IsUnchangedFrom(const FileStamp& other) const;
    // Whether the file at path is still this one, unchanged.
    bool IsUnchangedAt(const QString& path) const;

    // Whether a change made after the moment knownAtNs (of ClockNs()) could leave the file with
    // this very stamp: it could while that moment lies within the tick of the last change.
    bool MayChangeUnseenAfter(qint64 knownAtNs) const;

    bool operator==(const FileStamp&) const = default;
};
