// Idle cost of the network program: it runs on the demo profile, its main tick every 100 ms,
// with the first break an hour away. Usage: idle_bench [seconds [program]]; another program
// (an older build kept aside) can be measured the same way.
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "DemoProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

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

long residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

bool mainWindowShown(const QString& root) {
    QDirIterator files(root, {QStringLiteral("TavrinNet3.*.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Main window shown"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString programFile =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TAVRINNET3_PROGRAM);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    DemoProfile::Options options;
    options.FirstBreak = Clock::now().addSecs(3600);
    QString error;
    if (!DemoProfile::Create(options, &error)) {
        std::fprintf(stderr, "demo profile: %s\n", qPrintable(error));
        return 1;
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
        !BenchSupport::waitFor([&] { return mainWindowShown(root.path()); }, 60000)) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    // Start-up's own work settles first.
    BenchSupport::waitFor([] { return false; }, 3000);
    const qint64 pid = program.processId();
    const double cpuBefore = processCpuSeconds(pid);
    const qint64 wallBefore = BenchSupport::steadyNs();
    BenchSupport::waitFor([] { return false; }, seconds * 1000);
    const double cpu = processCpuSeconds(pid) - cpuBefore;
    const double wall = double(BenchSupport::steadyNs() - wallBefore) / 1e9;
    const long rss = residentKb(pid);
    program.terminate();
    program.waitForFinished(30000);

    std::printf("idle over %.1f s: %.3f s CPU = %.2f %% of a core; resident %ld kB\n", wall, cpu,
                100.0 * cpu / wall, rss);
    return cpu / wall < 0.01 ? 0 : 2;
}
