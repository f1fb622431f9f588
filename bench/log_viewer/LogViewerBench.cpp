// The advert log viewer showing a very large local copy, as an operator opens it from the menu:
// each log is shown in a process of its own (offscreen), three times, while a 1 ms timer notes
// how long the window's thread went between its ticks. The hold is counted in the thread's CPU
// time between two ticks, which the machine's load does not stretch; the wall time between
// ticks is printed beside that of the same timer while the window has nothing to do, in the
// same run. Memory: what the process's peak resident memory grew by against the file's size,
// counted from before the warm heap is touched, as the program touches it once its window shows:
// a heap touched before would hold the first 16 MB the viewer takes and show it as nothing.
//
// log_viewer_bench [runs]
//
// Exits 1 when a run holds the thread for more than 50 ms at a time, takes more than three times
// the file's size (and 32 MB) of memory, or the viewer fails; 2 when it cannot measure.
#include "AdvertLog_FN.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "ProgramStartup.h"
#include "ReportListView.h"
#include "WarmHeap.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmAdLogViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::steadyNs;
using BenchSupport::threadCpuNs;

namespace {

constexpr double kHoldGoalMs = 50.0;
constexpr double kMemoryGoalTimesFile = 3.0;
constexpr double kMemoryAllowanceMb = 32.0;
constexpr int kIdleMs = 1000;
const QString kProfile = QStringLiteral("Bench");
const QDate kDay(2010, 11, 16);
const char* const kShowOnce = "--show-once";

// A log the bench writes: a name and the lines it holds, written in blocks.
struct LogCase {
    const char* name;
    std::function<bool(QFile& file)> write;
};

bool writeLines(QFile& file, int lines, const std::function<QByteArray(int)>& lineOf) {
    QByteArray block;
    for (int n = 0; n < lines; ++n) {
        block += lineOf(n);
        if (block.size() >= (1 << 20)) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return file.write(block) == block.size();
}

QByteArray advert(float seconds, int n) {
    return AdvertLog_FN::MakeAdLogLineFromSeconds(seconds, "AA", QString::number(1000 + n % 900),
                                                  QStringLiteral("Advert %1").arg(n),
                                                  QStringLiteral("SCH%1").arg(n), 30.0f)
               .value()
               .toLatin1() +
           "\r\n";
}

const std::vector<LogCase>& logCases() {
    static const std::vector<LogCase> cases{
        {"1,000,000 lines in breaks of 20",
         [](QFile& file) {
             return writeLines(file, 1000000,
                               [](int n) { return advert(float((n / 20) % 86400), n); });
         }},
        {"1,000,000 lines in one break",
         [](QFile& file) {
             return writeLines(file, 1000000, [](int n) { return advert(21600.0f, n); });
         }},
        {"20 MB of short lines",
         [](QFile& file) {
             return writeLines(file, 20 << 20 >> 4, [](int n) {
                 return QByteArray::number(n % 100000).rightJustified(14, '0') + "\r\n";
             });
         }},
        {"one line of 50 MB",
         [](QFile& file) {
             QByteArray line = advert(21600.0f, 1);
             line.chop(2);
             line += QByteArray(50 << 20, 'n');
             return file.write(line) == line.size();
         }},
    };
    return cases;
}

bool configureSplit(const QString& root) {
    IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split1.ini"));
    return ini.load() && ini.writeString("LogFiles", "SourceDirectory", root + "/Source") &&
           ini.writeString("General", "TXChainCode", "AA") && ini.save();
}

// The bench profile's one split, on stand-ins for the audio engine.
struct OneSplit {
    FakeEngine::Players players{3};
    FakeAudioSettings audioSettings{3};
    cSplits splits;

    bool Load() {
        splits.SetEngine({&players, &audioSettings, nullptr});
        splits.Settings().SetNumberSplits(1);
        return splits.LoadProfile(kProfile);
    }
};

struct Shown {
    double holdCpuMs = 0.0;  // the thread's CPU time between two ticks, at most
    double holdWallMs = 0.0; // the wall time between two ticks, at most
    double idleWallMs = 0.0; // the same with nothing to do
    double readMs = 0.0;
    double addedMb = 0.0;
    int rows = 0;
};

// The longest spans between the ticks of a 1 ms timer while the event loop runs until done.
void probe(const std::function<bool()>& done, double& wallMs, double& cpuMs) {
    qint64 lastWall = steadyNs();
    qint64 lastCpu = threadCpuNs();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 wall = steadyNs();
        const qint64 cpu = threadCpuNs();
        wallMs = std::max(wallMs, double(wall - lastWall) / 1e6);
        cpuMs = std::max(cpuMs, double(cpu - lastCpu) / 1e6);
        lastWall = wall;
        lastCpu = cpu;
    });
    ticks.start(1);
    BenchSupport::waitFor(done, 600000);
}

// In a process of its own, started as the program starts: the viewer shows the day's local copy.
int showOnce(const QString& root) {
    WarmHeap::KeepFreedMemory();
    DataRoot::setRoot(root);
    Clock::setManual(QDateTime(kDay.addDays(-1), QTime(9, 0)));
    OneSplit station;
    if (!station.Load())
        return BenchSupport::cannotMeasure("the profile did not load");
    cSplits& splits = station.splits;
    auto* viewer = new frmAdLogViewer(Qt::lightGray);
    viewer->show();
    const double residentBefore =
        BenchSupport::statusKb(QCoreApplication::applicationPid(), "VmRSS");
    WarmHeap::Reserve(ProgramStartup::kWarmHeapBytes);
    Shown shown;
    double idleCpuMs = 0.0;
    const qint64 idleEnd = steadyNs() + qint64(kIdleMs) * 1000000;
    probe([&] { return steadyNs() >= idleEnd; }, shown.idleWallMs, idleCpuMs);

    bool finished = false;
    QObject::connect(viewer, &frmAdLogViewer::LogShown, [&] { finished = true; });
    const qint64 start = steadyNs();
    QTimer::singleShot(0, viewer, [&] {
        viewer->DisplayLog(splits.Split(1), SDDateTime::fromDate(kDay).Day, 0.0f);
    });
    probe([&] { return finished; }, shown.holdWallMs, shown.holdCpuMs);
    if (!finished)
        return BenchSupport::failed("the viewer did not finish showing the log");
    shown.readMs = double(steadyNs() - start) / 1e6;
    shown.rows = viewer->lViewLog->model()->rowCount();
    const double peak = BenchSupport::statusKb(QCoreApplication::applicationPid(), "VmHWM");
    shown.addedMb = (peak - residentBefore) / 1024.0;
    std::printf("%.3f %.3f %.3f %.3f %.3f %d\n", shown.holdCpuMs, shown.holdWallMs,
                shown.idleWallMs, shown.readMs, shown.addedMb, shown.rows);
    delete viewer;
    return 0;
}

struct CaseFigures {
    std::vector<double> holdCpuMs, holdWallMs, idleWallMs, readMs, addedMb;
    int rows = 0;
};

// The bench's exit status for the case: 0 when every run was measured.
int runCase(const LogCase& logCase, int runs, CaseFigures& figures, double& fileMb) {
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    if (!configureSplit(root.Path()))
        return BenchSupport::cannotMeasure("the split's settings cannot be written");
    OneSplit station;
    if (!station.Load())
        return BenchSupport::cannotMeasure("the profile did not load");
    cSplits& splits = station.splits;
    const QString path = splits.Split(1)->GetDestLogFileName(SDDateTime::fromDate(kDay).Day, false);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !logCase.write(file) || !file.flush())
        return BenchSupport::cannotMeasure("the log cannot be written");
    fileMb = double(file.size()) / (1 << 20);
    file.close();
    const QByteArray failure = logCase.name + QByteArray(": the viewer did not show the log");
    for (int run = 0; run < runs; ++run) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kShowOnce), root.Path()});
        if (!child.waitForFinished(900000))
            return BenchSupport::failed(failure.constData());
        // The child has said why it could not measure.
        if (child.exitStatus() == QProcess::NormalExit &&
            child.exitCode() == BenchSupport::kCannotMeasure)
            return BenchSupport::kCannotMeasure;
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
            values.size() != 6)
            return BenchSupport::failed(failure.constData());
        figures.holdCpuMs.push_back(values[0].toDouble());
        figures.holdWallMs.push_back(values[1].toDouble());
        figures.idleWallMs.push_back(values[2].toDouble());
        figures.readMs.push_back(values[3].toDouble());
        figures.addedMb.push_back(values[4].toDouble());
        figures.rows = values[5].toInt();
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench(BenchSupport::Windows::Offscreen);
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == kShowOnce)
        return showOnce(QString::fromLocal8Bit(argv[2]));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    bool met = true;
    for (const LogCase& logCase : logCases()) {
        CaseFigures figures;
        double fileMb = 0.0;
        if (const int status = runCase(logCase, runs, figures, fileMb))
            return status;
        std::printf("%s (%.1f MB, %d rows):\n", logCase.name, fileMb, figures.rows);
        const Spread hold =
            BenchSupport::printSpread("  longest hold of the thread, CPU", figures.holdCpuMs, "ms");
        BenchSupport::printSpread("  longest span between ticks while reading", figures.holdWallMs,
                                  "ms");
        BenchSupport::printSpread("  longest span between ticks with nothing to do",
                                  figures.idleWallMs, "ms");
        BenchSupport::printSpread("  whole log shown after", figures.readMs, "ms");
        const Spread added =
            BenchSupport::printSpread("  peak memory added", figures.addedMb, "MB");
        met = BenchSupport::goal(hold.Max <= kHoldGoalMs, "every hold <= 50 ms") && met;
        met = BenchSupport::goal(added.Max <=
                                     std::max(kMemoryGoalTimesFile * fileMb, kMemoryAllowanceMb),
                                 "memory <= 3 x the file (or 32 MB)") &&
              met;
    }
    return BenchSupport::exitStatus(met);
}
