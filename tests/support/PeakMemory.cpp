/*
 * Measures the peak resident memory of some work through Linux /proc: it resets the kernel's
 * high-water mark to the present, reads the resident size, runs the work, then reads the new
 * high-water mark.
 */
#include "PeakMemory.h"

#include <QByteArray>
#include <QFile>

namespace PeakMemory {
namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); nothing when it cannot be read.
std::optional<qint64> statusBytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return std::nullopt;
}

bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the process's peak resident size to its current size.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

std::optional<qint64> AddedBy(const std::function<void()>& work) {
    // Without a reset the old peak would count, so nothing is returned then.
    if (!resetPeak())
        return std::nullopt;
    const std::optional<qint64> before = statusBytes("VmRSS");
    work();
    const std::optional<qint64> peak = statusBytes("VmHWM");
    if (!before || !peak)
        return std::nullopt;
    return *peak - *before;
}

} // namespace PeakMemory
