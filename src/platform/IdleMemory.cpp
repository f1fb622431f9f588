#include "IdleMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <sys/mman.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Range {
    quintptr Begin = 0;
    quintptr End = 0;
};

// The process's mappings but the kernel's own pages shown in it ([vdso], [vvar], [vsyscall]).
std::vector<Range> mappings() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    std::vector<Range> ranges;
    if (!maps.open(QIODevice::ReadOnly))
        return ranges;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const QList<QByteArray> bounds = fields.value(0).split('-');
        if (bounds.size() != 2 || fields.value(5).startsWith("[v"))
            continue;
        bool begun = false;
        bool ended = false;
        const Range range{bounds[0].toULongLong(&begun, 16), bounds[1].toULongLong(&ended, 16)};
        if (begun && ended && range.End > range.Begin)
            ranges.push_back(range);
    }
    return ranges;
}

} // namespace

namespace IdleMemory {

void MarkUnusedInSlices(std::function<void()> done) {
    auto ranges = std::make_shared<std::vector<Range>>(mappings());
    auto* turns = new QTimer(QCoreApplication::instance());
    QObject::connect(turns, &QTimer::timeout, turns, [=, done = std::move(done)] {
        if (!ranges->empty()) {
            Range& range = ranges->back();
            const quintptr end =
                range.Begin + std::min<quintptr>(range.End - range.Begin, kSliceBytes);
            // Only a hint: a range the kernel will not mark is left as it is.
            madvise(reinterpret_cast<void*>(range.Begin), end - range.Begin, MADV_COLD);
            range.Begin = end;
            if (range.Begin == range.End)
                ranges->pop_back();
            if (!ranges->empty())
                return;
        }
        turns->stop();
        turns->deleteLater();
        if (done)
            done();
    });
    turns->start(0);
}

} // namespace IdleMemory
