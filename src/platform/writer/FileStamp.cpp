#include "FileStamp.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>

namespace {

constexpr qint64 kSecondNs = 1'000'000'000;
constexpr qint64 kMillisecondNs = 1'000'000;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * kSecondNs + time.tv_nsec;
}

qint64 nanoseconds(const statx_timestamp& time) {
    return qint64(time.tv_sec) * kSecondNs + time.tv_nsec;
}

FileStamp::Kind kindOf(unsigned mode) {
    if (S_ISREG(mode))
        return FileStamp::Kind::File;
    if (S_ISLNK(mode))
        return FileStamp::Kind::Link;
    return S_ISDIR(mode) ? FileStamp::Kind::Folder : FileStamp::Kind::Other;
}

// How coarsely the file system dates changes, told from the date itself: one in whole seconds
// comes from a file system that keeps seconds (FAT keeps two), one in whole milliseconds from
// one that keeps hundredths or so; any other keeps the kernel's own tick.
qint64 datingStepNs(qint64 changedNs) {
    if (changedNs % kSecondNs == 0)
        return 2 * kSecondNs;
    if (changedNs % kMillisecondNs == 0)
        return 10 * kMillisecondNs;
    return 0;
}

std::optional<FileStamp> stampOf(int folder, const char* path, int flags) {
    struct statx status {};
    if (::statx(folder, path, flags, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return std::nullopt;
    const bool born = (status.stx_mask & STATX_BTIME) != 0;
    return FileStamp{makedev(status.stx_dev_major, status.stx_dev_minor),
                     status.stx_ino,
                     kindOf(status.stx_mode),
                     born ? nanoseconds(status.stx_btime) : 0,
                     qint64(status.stx_size),
                     nanoseconds(status.stx_mtime),
                     nanoseconds(status.stx_ctime)};
}

} // namespace

std::optional<FileStamp> FileStamp::Of(const QString& path, Links links) {
    return stampOf(AT_FDCWD, QFile::encodeName(path).constData(),
                   links == Links::NotFollowed ? AT_SYMLINK_NOFOLLOW : 0);
}

std::optional<FileStamp> FileStamp::OfOpen(int fd) {
    return stampOf(fd, "", AT_EMPTY_PATH);
}

qint64 FileStamp::ClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

bool FileStamp::IsSameEntry(const FileStamp& other) const {
    return Device == other.Device && Inode == other.Inode && Type == other.Type &&
           BornNs == other.BornNs;
}

bool FileStamp::IsUnchangedFrom(const FileStamp& other) const {
    return IsSameEntry(other) && Size == other.Size && ModifiedNs == other.ModifiedNs;
}

bool FileStamp::IsUnchangedAt(const QString& path) const {
    const std::optional<FileStamp> now = Of(path);
    return now && now->IsUnchangedFrom(*this);
}

// A change after knownAtNs is dated at or after the start of knownAtNs's step: only a stamp
// dated there or later can be given again.
bool FileStamp::MayChangeUnseenAfter(qint64 knownAtNs) const {
    return ChangedNs + datingStepNs(ChangedNs) >= knownAtNs;
}
