// Four splits copy one day's advert log of 5,000 lines into their local copies, replacing the
// copies of an earlier version, and read their own chain's lines into breaks: the first call in
// a process of its own, as when the program opens the day, several times. Then the local copies
// are read again without copying. Then one split loads a profile whose cart-group file holds
// 400 groups of 20 carts, and writes the groups back. Prints min, median and max of each and the
// peak memory of the process; fails when the median copy and read misses its goal.
#include "AdvertLog_FN.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "ProgramStartup.h"
#include "WarmHeap.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSplits = 4;
constexpr int kLines = 5000;
constexpr int kLinesPerChainAndBreak = 5;
constexpr int kCopyRuns = 9;
constexpr double kCopyAndReadGoalMs = 15.0;
constexpr int kReadRounds = 20;
constexpr int kGroups = 400;
constexpr int kCartsPerGroup = 20;
constexpr int kGroupRounds = 5;
const QString kProfile = QStringLiteral("Bench");
const QString kGroupsProfile = QStringLiteral("BenchGroups");
const QStringList kChains{"AA", "BB", "CC", "DD"};
const QDateTime kNow(QDate(2010, 11, 15), QTime(9, 0));
const char* const kCopyOnce = "--copy-once";

struct Figures {
    double min = 0.0;
    double median = 0.0;
    double max = 0.0;
};

Figures figuresOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

QString sourceFolder() {
    return DataRoot::root() + QStringLiteral("/Source");
}

bool configureSplits() {
    for (int n = 1; n <= kSplits; ++n) {
        IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split%1.ini").arg(n));
        if (!ini.load())
            return false;
        ini.writeString("LogFiles", "SourceDirectory", sourceFolder());
        ini.writeString("LogFiles", "Prefix", "AD");
        ini.writeString("General", "TXChainCode", kChains[n - 1]);
        if (!ini.save())
            return false;
    }
    return true;
}

// Breaks every three minutes from midnight, each with five lines of every chain.
bool writeSourceLog(const QString& path, const QDateTime& modified) {
    QDir().mkpath(sourceFolder());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int linesPerBreak = kLinesPerChainAndBreak * static_cast<int>(kChains.size());
    for (int i = 0; i < kLines; ++i) {
        const int breakNumber = i / linesPerBreak;
        const QString chain = kChains[(i % linesPerBreak) / kLinesPerChainAndBreak];
        const QString line = AdvertLog_FN::MakeAdLogLineFromSeconds(
            static_cast<float>(breakNumber * 180), chain, QString::number(1000 + i % 900),
            QStringLiteral("Advert %1").arg(i), QStringLiteral("SCH%1").arg(i), 30.0f);
        file.write(line.toUtf8() + "\r\n");
    }
    // Written long enough ago not to count as still in the writing.
    return file.flush() && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// One split of its own profile with every cart group full.
bool writeCartGroupProfile() {
    const QString folder = ProfileIni::ProfileFolder(kGroupsProfile);
    IniFile split(folder + QStringLiteral("/Split1.ini"));
    if (!split.load())
        return false;
    split.writeString("LogFiles", "SourceDirectory", sourceFolder());
    if (!split.save())
        return false;
    QFile file(folder + QStringLiteral("/SplitCartGroups1.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "[General]\r\nReloadNeeded=0\r\n";
    for (int g = 1; g <= kGroups; ++g) {
        text += "[CartGroup" + QByteArray::number(g) +
                "]\r\nLastItemPlayed=" + QByteArray::number(g % kCartsPerGroup) + "\r\n";
        for (int j = 1; j <= kCartsPerGroup; ++j)
            text += "HDReference" + QByteArray::number(j) + "=" +
                    QByteArray::number(100000 + g * kCartsPerGroup + j) + "\r\n";
    }
    return file.write(text) == text.size();
}

double msOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Loading the profile reads the split's cart groups; writing them replaces the file.
bool benchCartGroups(std::vector<double>& loadMs, std::vector<double>& writeMs) {
    if (!writeCartGroupProfile())
        return false;
    FakeEngine::Players players(3);
    FakeAudioSettings audioSettings(3);
    cSplits splits;
    splits.SetEngine({&players, &audioSettings, nullptr});
    splits.Settings().SetNumberSplits(1);
    QElapsedTimer timer;
    for (int round = 0; round < kGroupRounds; ++round) {
        timer.start();
        if (!splits.LoadProfile(kGroupsProfile))
            return false;
        loadMs.push_back(msOf(timer));
    }
    const auto group = splits.Split(1)->GetCartGroupSplit(kGroups);
    if (!group || group->HDReferences().size() != kCartsPerGroup)
        return false;
    for (int round = 0; round < kGroupRounds; ++round) {
        timer.start();
        if (!splits.Split(1)->WriteCartGroups())
            return false;
        writeMs.push_back(msOf(timer));
    }
    return true;
}

// The bench's splits on the data root, the profile loaded.
struct BenchSplits {
    FakeEngine::Players players{3 * kSplits};
    FakeAudioSettings audioSettings{3 * kSplits};
    FakeEngine::ItemStore store;
    cSplits splits;

    bool load() {
        splits.SetEngine({&players, &audioSettings, &store});
        splits.Settings().SetNumberSplits(kSplits);
        return splits.LoadProfile(kProfile);
    }
    bool allLoaded() {
        for (int n = 1; n <= kSplits; ++n) {
            if (!splits.Split(n)->HasLogItems())
                return false;
        }
        return true;
    }
};

std::int32_t today() {
    return SDDateTime::fromDate(kNow.date()).Day;
}

// In a process of its own: the program has started, loaded its profile and opens the day, which
// copies the newer source over each split's local copy and reads it. Prints the milliseconds it
// took and the CPU milliseconds of the process meanwhile (every thread).
int copyOnce(const QString& root) {
    WarmHeap::Reserve(ProgramStartup::kWarmHeapBytes);
    DataRoot::setRoot(root);
    Clock::setManual(kNow);
    BenchSplits bench;
    if (!bench.load())
        return 1;
    const double cpuBefore = BenchSupport::cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    bench.splits.OpenLogFileByDate(today());
    const double ms = msOf(timer);
    const double cpuMs = (BenchSupport::cpuSeconds() - cpuBefore) * 1000.0;
    if (!bench.allLoaded())
        return 1;
    std::printf("%.3f %.3f\n", ms, cpuMs);
    return 0;
}

// Each split's local copy of an earlier version of the day, older than the source.
bool writeEarlierCopies(cSplits& splits, const QByteArray& source) {
    const QByteArray earlier = source.left(source.size() * 9 / 10);
    for (int n = 1; n <= kSplits; ++n) {
        QFile copy(splits.Split(n)->GetDestLogFileName(today(), false));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!copy.open(QIODevice::WriteOnly) || copy.write(earlier) != earlier.size() ||
            !copy.flush() ||
            !copy.setFileTime(kNow.addSecs(-3600), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

bool benchCopyAndRead(cSplits& splits, const QString& sourcePath, std::vector<double>& ms,
                      std::vector<double>& cpuMs) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = source.readAll();
    for (int run = 0; run < kCopyRuns; ++run) {
        if (!writeEarlierCopies(splits, text))
            return false;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kCopyOnce), DataRoot::root()});
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return false;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        ms.push_back(figures.value(0).toDouble());
        cpuMs.push_back(figures.value(1).toDouble());
    }
    return true;
}

void printFigures(const char* what, const std::vector<double>& ms) {
    const Figures figures = figuresOf(ms);
    std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu runs)\n", what, figures.min,
                figures.median, figures.max, ms.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == kCopyOnce)
        return copyOnce(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    Clock::setManual(kNow);

    BenchSplits bench;
    if (!configureSplits() || !bench.load()) {
        std::fprintf(stderr, "profile not loaded\n");
        return 1;
    }
    cSplits& splits = bench.splits;
    const QString source = splits.Split(1)->GetSourceLogFileName(today(), false);
    if (!writeSourceLog(source, kNow.addSecs(-600))) {
        std::fprintf(stderr, "source log not written\n");
        return 1;
    }

    std::vector<double> copyAndReadMs;
    std::vector<double> copyAndReadCpuMs;
    if (!benchCopyAndRead(splits, source, copyAndReadMs, copyAndReadCpuMs)) {
        std::fprintf(stderr, "the copy and read did not load every split\n");
        return 1;
    }
    const long peakBefore = BenchSupport::peakMemoryKb();
    splits.OpenLogFileByDate(today());
    if (!bench.allLoaded()) {
        std::fprintf(stderr, "the splits did not load\n");
        return 1;
    }
    int breaks = 0;
    for (int n = 1; n <= kSplits; ++n) {
        for (std::int16_t i = 1; !splits.Split(n)->GetBreakKey(i).isEmpty(); ++i)
            ++breaks;
    }
    std::vector<double> readMs;
    QElapsedTimer timer;
    for (int round = 0; round < kReadRounds; ++round) {
        timer.start();
        splits.OpenLogFileByDate(today());
        readMs.push_back(msOf(timer));
    }

    std::printf("log of %d lines, %d splits, %d breaks in all\n", kLines, kSplits, breaks);
    printFigures("copy and read, all splits, first call in a process, replacing earlier copies",
                 copyAndReadMs);
    std::printf("  goal: median < %.0f ms\n", kCopyAndReadGoalMs);
    printFigures("  CPU of the process meanwhile", copyAndReadCpuMs);
    printFigures("read only, all splits", readMs);
    std::printf("peak memory: %ld KiB (%ld KiB before the logs were read)\n",
                BenchSupport::peakMemoryKb(), peakBefore);

    std::vector<double> loadMs;
    std::vector<double> writeMs;
    if (!benchCartGroups(loadMs, writeMs)) {
        std::fprintf(stderr, "cart groups not loaded or written\n");
        return 1;
    }
    std::printf("cart groups, %d x %d carts:\n", kGroups, kCartsPerGroup);
    printFigures("  LoadProfile", loadMs);
    printFigures("  WriteCartGroups", writeMs);
    return figuresOf(copyAndReadMs).median < kCopyAndReadGoalMs ? 0 : 1;
}
