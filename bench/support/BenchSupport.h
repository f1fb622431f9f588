#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Measures shared by the benchmarks.
namespace BenchSupport {

enum class Windows { None, Offscreen };

// Before a bench's application object: its lines go out as they are printed, so that a long run
// shows how far it got, and the windows of a bench that makes them are drawn offscreen unless
// the caller chose where.
inline void startBench(Windows windows = Windows::None) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (windows == Windows::Offscreen && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// CPU time of the calling thread so far, which the machine's load does not stretch.
inline qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Keeps the calling thread, and the threads it starts from now on, on the CPU it runs on now, and
// says which; -1 when it could not. A virtual machine's CPUs can run the same work at speeds
// 1.4 times apart, each changing with the host's other work: figures compared with each other
// are taken on one of them, whichever it is, so that the comparison does not measure the host.
inline int keepThreadOnItsCpu() {
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0 ? cpu : -1;
}

// User and system CPU time of the process so far.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The /proc folders of a process's threads whose names start with prefix (all for an empty one).
inline QStringList threadFolders(qint64 pid, const QByteArray& prefix = {}) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    QStringList folders;
    for (const QString& thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(thread + QStringLiteral("/comm")));
        if (prefix.isEmpty() ||
            (name.open(QIODevice::ReadOnly) && name.readAll().startsWith(prefix)))
            folders << tasks.filePath(thread);
    }
    return folders;
}

// One thread's CPU nanoseconds from the scheduler's counts (its /proc folder); nothing when the
// thread has ended or the kernel keeps no such counts.
inline std::optional<qint64> threadSchedNs(const QString& folder) {
    QFile schedstat(folder + QStringLiteral("/schedstat"));
    if (!schedstat.open(QIODevice::ReadOnly))
        return std::nullopt;
    return schedstat.readAll().split(' ').value(0).toLongLong();
}

// How often one thread went to sleep and woke again (its voluntary context switches).
inline qint64 threadVoluntarySwitches(const QString& folder) {
    QFile status(folder + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return 0;
}

// CPU seconds of those threads from the scheduler's nanosecond counts: /proc's clock ticks
// (10 ms) are too coarse for a few milliseconds a second over a short run. No thread of that
// name yet has used none; -1 where the kernel keeps no such counts.
inline double threadCpuSeconds(qint64 pid, const QByteArray& prefix = {}) {
    qint64 ns = 0;
    for (const QString& folder : threadFolders(pid, prefix)) {
        const std::optional<qint64> threadNs = threadSchedNs(folder);
        if (!threadNs) {
            if (QFileInfo::exists(folder))
                return -1.0;
            continue; // ended since the listing
        }
        ns += *threadNs;
    }
    return double(ns) / 1e9;
}

// CPU seconds of a whole process so far, in nanoseconds from its CPU clock: unlike a sum over the
// threads listed now, this keeps the time of threads that ended. -1 when the process is gone.
inline double processCpuSeconds(qint64 pid) {
    clockid_t clock{};
    timespec time{};
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0 || clock_gettime(clock, &time) != 0)
        return -1.0;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// A process's threads by name so far, those of one name summed: CPU seconds and wake-ups. The
// main thread is "main": threads that nobody named carry the program's name too.
struct ThreadCost {
    double CpuSeconds = 0.0;
    qint64 Wakes = 0;
};
inline std::map<QByteArray, ThreadCost> threadCostsByName(qint64 pid) {
    std::map<QByteArray, ThreadCost> costs;
    const QString mainFolder = QStringLiteral("/%1").arg(pid);
    for (const QString& folder : threadFolders(pid)) {
        QFile comm(folder + QStringLiteral("/comm"));
        const std::optional<qint64> ns = threadSchedNs(folder);
        if (!comm.open(QIODevice::ReadOnly) || !ns)
            continue; // ended since the listing
        ThreadCost& cost =
            costs[folder.endsWith(mainFolder) ? QByteArray("main") : comm.readAll().trimmed()];
        cost.CpuSeconds += double(*ns) / 1e9;
        cost.Wakes += threadVoluntarySwitches(folder);
    }
    return costs;
}

// How often those threads went to sleep and woke again (their voluntary context switches): a
// count of wake-ups that the machine's load does not blur as it blurs CPU time.
inline qint64 threadWakes(qint64 pid, const QByteArray& prefix) {
    qint64 wakes = 0;
    for (const QString& folder : threadFolders(pid, prefix))
        wakes += threadVoluntarySwitches(folder);
    return wakes;
}

// The spread of the figures of several runs.
struct Spread {
    double Min = 0.0, Median = 0.0, Max = 0.0;
};

inline Spread spreadOf(std::vector<double> values) {
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// "<what> over <n>: min <a>, median <b>, max <c> <unit>" on one line.
inline Spread printSpread(const char* what, const std::vector<double>& values, const char* unit) {
    const Spread spread = spreadOf(values);
    std::printf("%s over %zu: min %.3f, median %.3f, max %.3f %s\n", what, values.size(),
                spread.Min, spread.Median, spread.Max, unit);
    return spread;
}

// A bench's exit status: 0 when every goal is met, 1 when one is missed, 2 when it cannot
// measure at all, so that a run that measured nothing is never taken for a miss or a pass.
inline constexpr int kGoalsMissed = 1;
inline constexpr int kCannotMeasure = 2;

inline int exitStatus(bool met) {
    return met ? 0 : kGoalsMissed;
}

// Says why a bench cannot measure; its exit status.
inline int cannotMeasure(const char* why) {
    std::fprintf(stderr, "cannot measure: %s\n", why);
    return kCannotMeasure;
}

// Says what the program under the bench did wrong (lost a line, failed a copy): a miss, since
// the bench measured it; its exit status.
inline int failed(const char* what) {
    std::fprintf(stderr, "FAILED: %s\n", what);
    return kGoalsMissed;
}

// The status of a bench of several parts: a miss in any part is a miss, as the program missed
// there whatever another part could not measure; otherwise the worse of the two.
inline int combinedStatus(int first, int second) {
    if (first == kGoalsMissed || second == kGoalsMissed)
        return kGoalsMissed;
    return std::max(first, second);
}

// "  goal <text>: met" or "MISSED"; returns met.
inline bool goal(bool met, const char* text) {
    std::printf("  goal %s: %s\n", text, met ? "met" : "MISSED");
    return met;
}

// A field of a process's /proc status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
inline double statusKb(qint64 pid, const QByteArray& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1.0;
}

inline long peakMemoryKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The value of "<name>=<value>" among the arguments; otherwise when there is none.
inline QString option(const QStringList& arguments, const QString& name, const QString& otherwise) {
    for (const QString& argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    }
    return otherwise;
}

// "--runs=<n>", one at least.
inline int runsOption(const QStringList& arguments, int otherwise) {
    return std::max(
        1, option(arguments, QStringLiteral("--runs"), QString::number(otherwise)).toInt());
}

// The program a bench starts, "--program=<file>" (the one built beside the bench otherwise),
// and the address it listens on, "--address=<IPv4>" (127.0.0.1 otherwise).
struct ProgramChoice {
    QString File;
    QString Address;
};
inline ProgramChoice programChoice(const QStringList& arguments, const QString& built) {
    return {option(arguments, QStringLiteral("--program"), built),
            option(arguments, QStringLiteral("--address"), QStringLiteral("127.0.0.1"))};
}

// The IPv4 address n places after first ("127.0.0.2" and 1: "127.0.0.3"); empty when first is
// no IPv4 address.
inline QString addressAfter(const QString& first, int n) {
    const QStringList parts = first.trimmed().split(QLatin1Char('.'));
    quint32 address = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok);
        if (!ok || value > 255 || parts.size() != 4)
            return QString();
        address = address << 8 | value;
    }
    address += quint32(n);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg(address >> 16 & 0xff)
        .arg(address >> 8 & 0xff)
        .arg(address & 0xff);
}

// The address the bench's program number n (from 0) listens on. The caller may name the first
// in BENCH_ADDRESS (IPv4), the others following it; otherwise the bench's own choice. Empty
// when BENCH_ADDRESS holds no IPv4 address.
inline QString benchAddress(int n, const QString& ownChoice) {
    const QString first = qEnvironmentVariable("BENCH_ADDRESS").trimmed();
    return first.isEmpty() ? ownChoice : addressAfter(first, n);
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps in the event loop, so that the waiting costs no CPU time of its own.
        QEventLoop pause;
        QTimer::singleShot(1, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

// Runs the event loop for that long, woken by nothing of its own: a bench that measures another
// process's idle cost takes none of the machine meanwhile.
inline void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace BenchSupport
