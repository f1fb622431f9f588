#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>
#include <time.h>

namespace {

constexpr qint64 kSecondNs = 1'000'000'000;
constexpr qint64 kMillisecondNs = 1'000'000;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * kSecondNs + time.tv_nsec;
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

} // namespace

std::optional<FileStamp> FileStamp::Of(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileStamp{quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
                     nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

qint64 FileStamp::ClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

// A change after knownAtNs is dated at or after the start of knownAtNs's step: only a stamp
// dated there or later can be given again.
bool FileStamp::MayChangeUnseenAfter(qint64 knownAtNs) const {
    return ChangedNs + datingStepNs(ChangedNs) >= knownAtNs;
}
