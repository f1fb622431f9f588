// Idle cost of the network program with its sound device open: it runs on the demo profile,
// its main tick every 100 ms, with the first break an hour away, its audio going to a private
// PulseAudio server whose null sink suspends whenever idle. Several runs, each a program of its
// own; prints min, median and max and exits 2 when a run takes 0.2 % of a core or more.
// Usage: idle_bench [seconds [runs [program]]]; another program (an older build kept aside)
// can be measured the same way.
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "DemoProfile.h"
#include "PrivateSoundServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kGoalPercent = 0.2;

// User plus system CPU seconds of a process, from /proc.
double tickedCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1.0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in brackets and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1.0;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double processCpuSeconds(qint64 pid) {
    const double scheduled = BenchSupport::threadCpuSeconds(pid);
    return scheduled >= 0.0 ? scheduled : tickedCpuSeconds(pid);
}

QString debugLog(const QString& root) {
    QString text;
    QDirIterator files(root, {QStringLiteral("TavrinNet3.*.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLatin1(file.readAll());
    }
    return text;
}

struct IdleRun {
    double Percent = 0.0;
    long ResidentKb = 0;
};

// One program on a data root of its own, measured once start-up has settled.
std::optional<IdleRun> measure(const QString& programFile, int seconds) {
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    DemoProfile::Options options;
    options.FirstBreak = Clock::now().addSecs(3600);
    QString error;
    if (!DemoProfile::Create(options, &error)) {
        std::fprintf(stderr, "demo profile: %s\n", qPrintable(error));
        return std::nullopt;
    }
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAVRIN_DATA_ROOT"), root.path());
    environment.insert(QStringLiteral("TAVRIN_LISTEN_ADDRESS"), QStringLiteral("127.0.0.1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(programFile, {QStringLiteral("/Profile=Demo")});
    if (!program.waitForStarted(30000) ||
        !BenchSupport::waitFor([&] { return debugLog(root.path()).contains("Main window shown"); },
                               60000)) {
        std::fprintf(stderr, "the program did not come up\n");
        return std::nullopt;
    }
    if (!debugLog(root.path()).contains("on sound devices")) {
        std::fprintf(stderr, "the program did not open the sound device\n");
        return std::nullopt;
    }
    // Start-up's own work settles first.
    BenchSupport::waitFor([] { return false; }, 3000);
    const qint64 pid = program.processId();
    const double cpuBefore = processCpuSeconds(pid);
    const qint64 wallBefore = BenchSupport::steadyNs();
    BenchSupport::waitFor([] { return false; }, seconds * 1000);
    const double cpu = processCpuSeconds(pid) - cpuBefore;
    const double wall = double(BenchSupport::steadyNs() - wallBefore) / 1e9;
    const long rss = long(BenchSupport::statusKb(pid, "VmRSS"));
    program.terminate();
    program.waitForFinished(30000);
    std::printf("run over %.1f s: %.3f s CPU = %.3f %% of a core; resident %ld kB\n", wall, cpu,
                100.0 * cpu / wall, rss);
    return IdleRun{100.0 * cpu / wall, rss};
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString programFile =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(TAVRINNET3_PROGRAM);
    // The programs started from here play to it.
    PrivateSoundServer server;
    if (!server.IsRunning())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    std::vector<double> percents, residents;
    for (int run = 0; run < runs; ++run) {
        const auto measured = measure(programFile, seconds);
        if (!measured)
            return 1;
        percents.push_back(measured->Percent);
        residents.push_back(double(measured->ResidentKb));
    }
    const auto idle =
        BenchSupport::printSpread("idle with the device open", percents, "% of a core");
    BenchSupport::printSpread("resident", residents, "kB");
    return BenchSupport::goal(idle.Max < kGoalPercent, "idle < 0.2 % in every run") ? 0 : 2;
}
