#include "IdleMemory.h"

#include "Clock.h"
#include "EventLoopSlices.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <sys/mman.h>

#include <algorithm>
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

// What one call marks: on a loaded virtual machine marking costs the kernel a millisecond and
// more per few hundred kilobytes.
constexpr quintptr kStepBytes = 64u << 10;

// A sanitizer maps terabytes of shadow memory: marking them would keep the event loop busy for
// hours, and such a build measures nothing of the program's memory anyway.
#if defined(TAVRIN_SANITIZER_BUILD)
constexpr bool kMarksMemory = false;
#else
constexpr bool kMarksMemory = true;
#endif

// madvise leaves alone a page that another process maps too, such as every page of a library
// the process shares, and those stay marked as used: the kernel's own clearing of every
// accessed bit of the process reaches them. Only a hint, as madvise is.
void clearAccessedBits() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("1");
}

// That clearing walks every page table of the process in one call, milliseconds on a loaded
// machine: it runs beside the event loop, and a program that quits meanwhile waits for it.
void clearAccessedBitsBeside(std::function<void()> done) {
    QCoreApplication* const application = QCoreApplication::instance();
    const QPointer<QThread> thread = QThread::create(clearAccessedBits);
    const auto end = [thread] {
        if (!thread)
            return;
        thread->wait();
        delete thread;
    };
    QObject::connect(thread, &QThread::finished, application, [end, done = std::move(done)] {
        end();
        if (done)
            done();
    });
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, end);
    thread->start();
}

} // namespace

namespace IdleMemory {

void MarkUnusedInSlices(std::function<void()> done) {
    EventLoopSlices::Run(
        [ranges = kMarksMemory ? mappings() : std::vector<Range>()]() mutable {
            quintptr marked = 0;
            return EventLoopSlices::StepWithin(
                       [&] {
                           if (ranges.empty() || marked >= kSliceBytes)
                               return false;
                           Range& range = ranges.back();
                           const quintptr end =
                               range.Begin +
                               std::min<quintptr>(range.End - range.Begin, kStepBytes);
                           // Only a hint: a range the kernel will not mark is left as it is.
                           madvise(reinterpret_cast<void*>(range.Begin), end - range.Begin,
                                   MADV_COLD);
                           marked += end - range.Begin;
                           range.Begin = end;
                           if (range.Begin == range.End)
                               ranges.pop_back();
                           return !ranges.empty();
                       },
                       EventLoopSlices::kBudgetNs, Clock::steadyNs) ||
                   !ranges.empty();
        },
        [done = std::move(done)]() mutable {
            if (kMarksMemory)
                clearAccessedBitsBeside(std::move(done));
            else if (done)
                done();
        });
}

} // namespace IdleMemory
