// Idle cost of the network program with its sound device open, beside a bare Qt widgets program
// that keeps the timers the program keeps on the demo profile (the 100 ms main tick, the 1 s
// timer of each of the two split windows, the clock strip's second, the network master's 2 s
// watchdog; the demo has no hardware card, so no poll), both running and measured over the same
// span so that the machine's load falls on both alike. The program runs on the demo profile
// with no break due, its audio going to a private PulseAudio server whose null sink suspends
// whenever idle, measured once every program's debug log says its start-up memory settled (its
// warm heap touched and what the start-up used marked unused) and a few seconds more, over a
// whole minute: what the program does once a minute (the log check, the clock's new minute)
// then falls in every span once, as it does at a station, not in one span of three. Off
// screen, and on an X display when one is given. Each run is a program of its own; the CPU of
// a process is read from its CPU clock (nanoseconds, threads that ended included), the ratio
// is taken within each run and its median is held to the goal. Prints min, median and max of
// the CPU, the main thread's wake-ups, the CPU for each of them, the threads and the resident
// memory of each, the program's CPU by thread, and exits 1 when the median ratio is above 1.25,
// the program's main thread wakes more often than its timers fire or the program ends while it
// is measured; 2 when it cannot measure (a program that does not start or open its sound device).
// With --reference=program a second copy of the program stands in for the bare one: a check of
// the bench itself, which should then measure about 1.0; --reference=<path> puts another build
// of the program there, to hold one build against another.
// Usage: idle_bench [--seconds=<s>] [--runs=<n>] [--display=:<n>] [--address=<listen address>]
//                   [--program=<network program>] [--reference=bare|program|<path>]
#include "BenchSupport.h"
#include "DemoProgram.h"
#include "DisplayCases.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double kGoalRatio = 1.25;
constexpr int kStartMs = 60000;
constexpr int kSettleMs = 3000;
const QRect kPlacement(0, 0, 1024, 720);
// The periods in ms of the timers the program keeps on the demo profile.
const std::vector<int> kDemoTimers{100, 1000, 1000, 1000, 2000};

struct Options {
    QString ProgramFile;
    QString Address;
    int Seconds = 0;
    int Runs = 0;
    // Programs and references measured side by side in each run.
    int Pairs = 0;
    // The program that stands in for the bare one; empty for the bare one.
    QString ReferenceProgramFile;
};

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

using ThreadCosts = std::map<QByteArray, BenchSupport::ThreadCost>;

struct Sample {
    double CpuSeconds = 0.0;
    qint64 Wakes = 0;
    ThreadCosts Threads;
};

Sample sample(qint64 pid) {
    const QString mainThread = QStringLiteral("/proc/%1/task/%1").arg(pid);
    return {BenchSupport::processCpuSeconds(pid), BenchSupport::threadVoluntarySwitches(mainThread),
            BenchSupport::threadCostsByName(pid)};
}

struct Idle {
    double Percent = 0.0;
    double WakesPerSecond = 0.0;
    double Threads = 0.0;
    double ResidentKb = 0.0;
    // % of a core by thread name, for the names there at both ends of the span.
    std::map<QByteArray, double> ThreadPercent;

    // The process's CPU in microseconds for each time its main thread woke.
    double UsPerWake() const { return WakesPerSecond > 0.0 ? Percent * 1e4 / WakesPerSecond : 0.0; }
};

Idle idleOver(qint64 pid, const Sample& before, const Sample& after, double seconds) {
    Idle idle{100.0 * (after.CpuSeconds - before.CpuSeconds) / seconds,
              double(after.Wakes - before.Wakes) / seconds,
              double(BenchSupport::threadFolders(pid).size()),
              BenchSupport::statusKb(pid, "VmRSS"),
              {}};
    for (const auto& [name, cost] : after.Threads) {
        const auto earlier = before.Threads.find(name);
        if (earlier != before.Threads.end())
            idle.ThreadPercent[name] =
                100.0 * (cost.CpuSeconds - earlier->second.CpuSeconds) / seconds;
    }
    return idle;
}

void printIdle(const char* name, const Idle& idle) {
    std::printf(
        "  %-9s %.3f %% of a core, main thread %.1f wakes/s (%.0f us a wake), %.0f threads, "
        "%.0f kB\n",
        name, idle.Percent, idle.WakesPerSecond, idle.UsPerWake(), idle.Threads, idle.ResidentKb);
    if (idle.ThreadPercent.size() < 2)
        return;
    std::printf("           by thread:");
    for (const auto& [thread, percent] : idle.ThreadPercent)
        std::printf(" %s %.3f", thread.constData(), percent);
    std::printf("\n");
}

// What the program is held against: the bare window keeping the program's timers, or a second
// copy of the program.
class Reference {
public:
    // The copy of pair n listens on the address after those of every pair's program.
    Reference(const Options& options, const QString& display, int pair,
              const DemoProgram& sameProfileAs)
        : m_display(display) {
        if (!options.ReferenceProgramFile.isEmpty())
            m_copy = std::make_unique<DemoProgram>(
                options.ReferenceProgramFile,
                BenchSupport::addressAfter(options.Address, options.Pairs + pair), display,
                kPlacement, &sameProfileAs);
    }
    ~Reference() { Stop(); }

    QString Error() const { return m_copy ? m_copy->Error() : QString(); }

    bool Start() {
        if (m_copy)
            return m_copy->Start();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        DemoProgram::SetDisplay(environment, m_display);
        m_bare.setProcessEnvironment(environment);
        m_bare.setStandardErrorFile(QProcess::nullDevice());
        m_bare.start(QStringLiteral(BARE_QT_WINDOW),
                     {QStringLiteral("%1x%2").arg(kPlacement.width()).arg(kPlacement.height()),
                      timersArgument()});
        return m_bare.waitForStarted(30000);
    }
    bool Shown() const { return m_copy ? m_copy->Shown() : m_bare.canReadLine(); }
    // The bare window has no start-up work after it shows.
    bool Settled() const { return !m_copy || m_copy->Settled(); }
    qint64 Pid() const { return m_copy ? m_copy->Pid() : m_bare.processId(); }
    bool Running() const {
        return m_copy ? m_copy->Running() : m_bare.state() == QProcess::Running;
    }
    const DemoProgram* Copy() const { return m_copy.get(); }

    void Stop() {
        if (m_copy) {
            m_copy->Stop();
        } else if (m_bare.state() != QProcess::NotRunning) {
            m_bare.terminate();
            m_bare.waitForFinished(10000);
        }
    }

private:
    QString m_display;
    std::unique_ptr<DemoProgram> m_copy;
    QProcess m_bare;
};

bool openedSoundDevice(const DemoProgram& program) {
    return program.LogSinceStart().contains(QLatin1String("on sound devices"));
}

struct Pair {
    std::unique_ptr<DemoProgram> Program;
    std::unique_ptr<Reference> Against;
};

struct Measured {
    std::vector<Idle> Programs, References;
};

// Every pair started and settled, then all measured over the same span; the exit status.
int measure(std::vector<Pair>& pairs, int seconds, Measured& measured) {
    for (Pair& pair : pairs) {
        if (!pair.Against->Start() || !pair.Program->Start())
            return BenchSupport::cannotMeasure("a program did not start");
    }
    const auto allShown = [&] {
        return std::all_of(pairs.begin(), pairs.end(), [](const Pair& pair) {
            return pair.Program->Shown() && pair.Against->Shown();
        });
    };
    if (!BenchSupport::waitFor(allShown, kStartMs))
        return BenchSupport::cannotMeasure("a program did not come up");
    for (const Pair& pair : pairs) {
        if (!openedSoundDevice(*pair.Program) ||
            (pair.Against->Copy() && !openedSoundDevice(*pair.Against->Copy())))
            return BenchSupport::cannotMeasure("the program did not open the sound device");
    }
    // A program that is still touching its warm heap or marking its start-up memory unused is
    // not idle yet; on a loaded machine that takes seconds.
    const auto allSettled = [&] {
        return std::all_of(pairs.begin(), pairs.end(), [](const Pair& pair) {
            return pair.Program->Settled() && pair.Against->Settled();
        });
    };
    if (!BenchSupport::waitFor(allSettled, kStartMs))
        return BenchSupport::cannotMeasure("a program's start-up memory did not settle");
    BenchSupport::pause(kSettleMs);
    std::vector<qint64> pids;
    for (const Pair& pair : pairs)
        pids.insert(pids.end(), {pair.Program->Pid(), pair.Against->Pid()});
    std::vector<Sample> before;
    for (const qint64 pid : pids)
        before.push_back(sample(pid));
    const qint64 start = BenchSupport::steadyNs();
    BenchSupport::pause(seconds * 1000);
    std::vector<Sample> after;
    for (const qint64 pid : pids)
        after.push_back(sample(pid));
    const double wall = double(BenchSupport::steadyNs() - start) / 1e9;
    // A process that ended during the span has no figures: its clocks read as nothing.
    const bool programsRan = std::all_of(pairs.begin(), pairs.end(),
                                         [](const Pair& pair) { return pair.Program->Running(); });
    const bool referencesRan = std::all_of(
        pairs.begin(), pairs.end(), [](const Pair& pair) { return pair.Against->Running(); });
    for (std::size_t i = 0; programsRan && referencesRan && i < pids.size(); ++i) {
        auto& side = i % 2 == 0 ? measured.Programs : measured.References;
        side.push_back(idleOver(pids[i], before[i], after[i], wall));
    }
    for (Pair& pair : pairs) {
        pair.Program->Stop();
        pair.Against->Stop();
    }
    if (!programsRan)
        return BenchSupport::failed("the program ended while it was measured");
    if (!referencesRan)
        return BenchSupport::cannotMeasure("a reference program ended while it was measured");
    return 0;
}

// Every program on a copy of the first one's profile.
std::vector<Pair> makePairs(const QString& display, const Options& options, QString* error) {
    std::vector<Pair> pairs;
    for (int n = 0; n < options.Pairs; ++n) {
        const DemoProgram* first = pairs.empty() ? nullptr : pairs.front().Program.get();
        auto program = std::make_unique<DemoProgram>(options.ProgramFile,
                                                     BenchSupport::addressAfter(options.Address, n),
                                                     display, kPlacement, first);
        auto reference =
            std::make_unique<Reference>(options, display, n, first ? *first : *program);
        Pair pair{std::move(program), std::move(reference)};
        for (const QString& problem : {pair.Program->Error(), pair.Against->Error()}) {
            if (!problem.isEmpty())
                *error = problem;
        }
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

double medianPercent(const std::vector<Idle>& idles) {
    std::vector<double> percents;
    for (const Idle& idle : idles)
        percents.push_back(idle.Percent);
    return BenchSupport::spreadOf(percents).Median;
}

// Each process's figures in the lists of its side.
struct Figures {
    std::vector<double> Cpu, Wakes, UsPerWake, Threads, Kb;

    void Add(const Idle& idle) {
        Cpu.push_back(idle.Percent);
        Wakes.push_back(idle.WakesPerSecond);
        UsPerWake.push_back(idle.UsPerWake());
        Threads.push_back(idle.Threads);
        Kb.push_back(idle.ResidentKb);
    }
};

int measureCase(const char* title, const QString& display, const Options& options) {
    const bool bare = options.ReferenceProgramFile.isEmpty();
    const char* referenceName = bare ? "bare" : "copy";
    std::printf("%s, %d runs of %d s, %d programs beside %d %s\n", title, options.Runs,
                options.Seconds, options.Pairs, options.Pairs,
                bare ? "bare programs" : qPrintable("copies of " + options.ReferenceProgramFile));
    Figures program, reference;
    std::vector<double> ratios;
    for (int run = 0; run < options.Runs; ++run) {
        QString error;
        std::vector<Pair> pairs = makePairs(display, options, &error);
        if (!error.isEmpty())
            return BenchSupport::cannotMeasure(qPrintable(error));
        Measured measured;
        if (const int status = measure(pairs, options.Seconds, measured))
            return status;
        for (const Idle& idle : measured.Programs) {
            printIdle("program", idle);
            program.Add(idle);
        }
        for (const Idle& idle : measured.References) {
            printIdle(referenceName, idle);
            reference.Add(idle);
        }
        ratios.push_back(medianPercent(measured.Programs) / medianPercent(measured.References));
        std::printf("  run %d: program / %s CPU (medians) %.3f\n", run + 1, referenceName,
                    ratios.back());
    }
    const QByteArray side = QByteArray("  ") + referenceName;
    BenchSupport::printSpread("  program idle", program.Cpu, "% of a core");
    BenchSupport::printSpread(side + " idle", reference.Cpu, "% of a core");
    const auto wakes = BenchSupport::printSpread("  program main thread", program.Wakes, "wakes/s");
    BenchSupport::printSpread(side + " main thread", reference.Wakes, "wakes/s");
    BenchSupport::printSpread("  program CPU a wake", program.UsPerWake, "us");
    BenchSupport::printSpread(side + " CPU a wake", reference.UsPerWake, "us");
    BenchSupport::printSpread("  program threads", program.Threads, "");
    BenchSupport::printSpread(side + " threads", reference.Threads, "");
    BenchSupport::printSpread("  program resident", program.Kb, "kB");
    BenchSupport::printSpread(side + " resident", reference.Kb, "kB");
    const auto ratio = BenchSupport::printSpread(
        qPrintable(QStringLiteral("  program / %1 CPU").arg(referenceName)), ratios,
        "(each run's ratio of medians)");
    const bool cpuMet = BenchSupport::goal(
        ratio.Median <= kGoalRatio,
        qPrintable(QStringLiteral("program idle <= 1.25 x the %1 program's").arg(referenceName)));
    const bool wakesMet =
        BenchSupport::goal(wakes.Median <= timersPerSecond(),
                           qPrintable(QStringLiteral("program's main thread wakes <= its timers' "
                                                     "%1 a second")
                                          .arg(timersPerSecond())));
    return BenchSupport::exitStatus(cpuMet && wakesMet);
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    Options options;
    options.Seconds = std::max(1, BenchSupport::option(arguments, "--seconds", "60").toInt());
    options.Runs = BenchSupport::runsOption(arguments, 3);
    options.Pairs = std::max(1, BenchSupport::option(arguments, "--pairs", "3").toInt());
    const BenchSupport::ProgramChoice program =
        BenchSupport::programChoice(arguments, QStringLiteral(TAVRINNET3_PROGRAM));
    options.ProgramFile = program.File;
    options.Address = program.Address;
    const QString reference = BenchSupport::option(arguments, "--reference", "bare");
    if (reference == QLatin1String("program"))
        options.ReferenceProgramFile = options.ProgramFile;
    else if (reference != QLatin1String("bare"))
        options.ReferenceProgramFile = reference;
    if (BenchSupport::addressAfter(options.Address, 2 * options.Pairs).isEmpty())
        return BenchSupport::cannotMeasure("--address is no IPv4 address");
    return RunDisplayCases(arguments, [&](const char* title, const QString& display) {
        return measureCase(title, display, options);
    });
}
