// Idle cost of the network program with its sound device open, beside a bare Qt widgets program
// that keeps the timers the program keeps on the demo profile (the 100 ms main tick, the 1 s
// timer of each of the two split windows, the clock strip's second, the network master's 2 s
// watchdog; the demo has no hardware card, so no poll), both running and measured over the same
// span so that the machine's load falls on both alike. The program runs on the demo profile
// with no break due, its audio going to a private PulseAudio server whose null sink suspends
// whenever idle. Off screen, and on an X display when one is given. Each run is a program of
// its own; prints min, median and max of the CPU of all threads, the main thread's wake-ups,
// the threads and the resident memory of each, and exits 2 when the program's median takes
// more than 1.25 times the bare program's CPU or its main thread wakes more often than its
// timers fire.
// Usage: idle_bench [--seconds=<s>] [--runs=<n>] [--display=:<n>] [--address=<listen address>]
//                   [--program=<network program>]
#include "BenchSupport.h"
#include "DemoProgram.h"
#include "DisplayCases.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <vector>

namespace {

constexpr double kGoalRatio = 1.25;
constexpr int kStartMs = 60000;
constexpr int kSettleMs = 3000;
const QRect kPlacement(0, 0, 1024, 720);
// The periods in ms of the timers the program keeps on the demo profile.
const std::vector<int> kDemoTimers{100, 1000, 1000, 1000, 2000};

QString timersArgument() {
    QStringList periods;
    for (const int period : kDemoTimers)
        periods << QString::number(period);
    return periods.join(QLatin1Char(','));
}

// How often those timers fire together: the most a main thread that wakes only for them wakes.
double timersPerSecond() {
    double rate = 0.0;
    for (const int period : kDemoTimers)
        rate += 1000.0 / period;
    return rate;
}

// Times the process's main thread went to sleep and woke again.
qint64 mainThreadWakes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/task/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return -1;
}

struct Sample {
    double CpuSeconds = 0.0;
    qint64 Wakes = 0;
};

Sample sample(qint64 pid) {
    return {BenchSupport::threadCpuSeconds(pid), mainThreadWakes(pid)};
}

struct Idle {
    double Percent = 0.0;
    double WakesPerSecond = 0.0;
    double Threads = 0.0;
    double ResidentKb = 0.0;
};

Idle idleOver(qint64 pid, const Sample& before, const Sample& after, double seconds) {
    return {100.0 * (after.CpuSeconds - before.CpuSeconds) / seconds,
            double(after.Wakes - before.Wakes) / seconds,
            double(BenchSupport::threadFolders(pid).size()), BenchSupport::statusKb(pid, "VmRSS")};
}

struct Run {
    Idle Program, Bare;
};

// Both programs started, settled, then measured over the same span.
std::optional<Run> measure(DemoProgram& program, const QString& display, int seconds) {
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    DemoProgram::SetDisplay(environment, display);
    bare.setProcessEnvironment(environment);
    bare.setStandardErrorFile(QProcess::nullDevice());
    bare.start(QStringLiteral(BARE_QT_WINDOW),
               {QStringLiteral("%1x%2").arg(kPlacement.width()).arg(kPlacement.height()),
                timersArgument()});
    if (!program.Start() ||
        !BenchSupport::waitFor([&] { return program.Shown() && bare.canReadLine(); }, kStartMs)) {
        std::fprintf(stderr, "a program did not come up\n");
        return std::nullopt;
    }
    if (!program.LogSinceStart().contains(QLatin1String("on sound devices"))) {
        std::fprintf(stderr, "the program did not open the sound device\n");
        return std::nullopt;
    }
    BenchSupport::waitFor([] { return false; }, kSettleMs);
    const qint64 programPid = program.Pid();
    const qint64 barePid = bare.processId();
    const Sample programBefore = sample(programPid);
    const Sample bareBefore = sample(barePid);
    const qint64 start = BenchSupport::steadyNs();
    BenchSupport::waitFor([] { return false; }, seconds * 1000);
    const Sample programAfter = sample(programPid);
    const Sample bareAfter = sample(barePid);
    const double wall = double(BenchSupport::steadyNs() - start) / 1e9;
    Run run{idleOver(programPid, programBefore, programAfter, wall),
            idleOver(barePid, bareBefore, bareAfter, wall)};
    program.Stop();
    bare.terminate();
    bare.waitForFinished(10000);
    for (const auto& [name, idle] : {std::pair{"program", run.Program}, {"bare", run.Bare}})
        std::printf("  %-7s %.3f %% of a core, main thread %.1f wakes/s, %.0f threads, %.0f kB\n",
                    name, idle.Percent, idle.WakesPerSecond, idle.Threads, idle.ResidentKb);
    return run;
}

bool measureCase(const char* title, const QString& display, const QString& programFile,
                 const QString& address, int seconds, int runs) {
    std::printf("%s, %d runs of %d s\n", title, runs, seconds);
    std::vector<double> programCpu, bareCpu, programWakes, bareWakes, programThreads, bareThreads,
        programKb, bareKb;
    for (int run = 0; run < runs; ++run) {
        DemoProgram program(programFile, address, display, kPlacement);
        if (!program.Error().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(program.Error()));
            return false;
        }
        const auto measured = measure(program, display, seconds);
        if (!measured)
            return false;
        programCpu.push_back(measured->Program.Percent);
        bareCpu.push_back(measured->Bare.Percent);
        programWakes.push_back(measured->Program.WakesPerSecond);
        bareWakes.push_back(measured->Bare.WakesPerSecond);
        programThreads.push_back(measured->Program.Threads);
        bareThreads.push_back(measured->Bare.Threads);
        programKb.push_back(measured->Program.ResidentKb);
        bareKb.push_back(measured->Bare.ResidentKb);
    }
    const auto program = BenchSupport::printSpread("  program idle", programCpu, "% of a core");
    const auto bare = BenchSupport::printSpread("  bare idle", bareCpu, "% of a core");
    const auto wakes = BenchSupport::printSpread("  program main thread", programWakes, "wakes/s");
    BenchSupport::printSpread("  bare main thread", bareWakes, "wakes/s");
    BenchSupport::printSpread("  program threads", programThreads, "");
    BenchSupport::printSpread("  bare threads", bareThreads, "");
    BenchSupport::printSpread("  program resident", programKb, "kB");
    BenchSupport::printSpread("  bare resident", bareKb, "kB");
    const double ratio = program.Median / bare.Median;
    std::printf("  program / bare CPU (medians): %.2f\n", ratio);
    const bool cpuMet =
        BenchSupport::goal(ratio <= kGoalRatio, "program idle <= 1.25 x the bare program's");
    const bool wakesMet =
        BenchSupport::goal(wakes.Median <= timersPerSecond(),
                           qPrintable(QStringLiteral("program's main thread wakes <= its timers' "
                                                     "%1 a second")
                                          .arg(timersPerSecond())));
    return cpuMet && wakesMet;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int seconds = std::max(1, BenchSupport::option(arguments, "--seconds", "20").toInt());
    const int runs = std::max(1, BenchSupport::option(arguments, "--runs", "3").toInt());
    const QString address = BenchSupport::option(arguments, "--address", "127.0.0.1");
    const QString programFile =
        BenchSupport::option(arguments, "--program", QStringLiteral(TAVRINNET3_PROGRAM));
    return RunDisplayCases(arguments, [&](const char* title, const QString& display) {
        return measureCase(title, display, programFile, address, seconds, runs);
    });
}
