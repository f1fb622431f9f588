// Opening the day in a program that has just started: each split copies the newer source log
// over its local copy of an earlier version and reads its own chain's lines into breaks, the
// first call in a process of its own that has made its heap ready as the program does. Beside
// it, in the same run and taking turns with it, a bare C++ read and line split of the same files
// by each split in a process with the same heap, so that the machine's load cancels out of the
// ratio. Logs of 1,000 to 100,000 lines on 1 and 4 splits. Then, on the 5,000-line log, the
// local copies read again without copying, and a profile of 400 groups of 20 carts loaded and
// written, once changed and once unchanged.
//
// split_log_bench [--runs=<n>] [--lines=<n>,<n>...] [--splits=<n>,<n>...]
//
// Exits 1 when the program takes more than twice the bare read at any size, when its time per
// line at the largest log is more than 1.25 times that at 10,000 lines, when an unchanged
// cart-group file is written or when the program fails a copy, read or write; 2 when it cannot
// measure (the bench's files cannot be made, the bare read fails).
#include "AdvertLog_FN.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "FileStamp.h"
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

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

using BenchSupport::Spread;

namespace {

constexpr int kMostSplits = 4;
constexpr int kLinesPerChainAndBreak = 5;
constexpr double kRatioGoal = 2.0;
constexpr double kLinearGoal = 1.25;
constexpr int kLinearFrom = 10000;
constexpr int kOtherFiguresLines = 5000;
constexpr int kReadRounds = 20;
constexpr int kGroups = 400;
constexpr int kCartsPerGroup = 20;
constexpr int kGroupRounds = 5;
const QString kProfile = QStringLiteral("Bench");
const QString kGroupsProfile = QStringLiteral("BenchGroups");
const QStringList kChains{"AA", "BB", "CC", "DD"};
const QDateTime kNow(QDate(2010, 11, 15), QTime(9, 0));
const char* const kCopyOnce = "--copy-once";
const char* const kBareOnce = "--bare-once";

QString sourceFolder() {
    return DataRoot::root() + QStringLiteral("/Source");
}

std::int32_t today() {
    return SDDateTime::fromDate(kNow.date()).Day;
}

double msOf(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool configureSplits() {
    for (int n = 1; n <= kMostSplits; ++n) {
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

// Breaks spread evenly over the day, each with five lines of every chain.
bool writeSourceLog(const QString& path, int lines, const QDateTime& modified) {
    QDir().mkpath(sourceFolder());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int linesPerBreak = kLinesPerChainAndBreak * static_cast<int>(kChains.size());
    const int breaks = (lines + linesPerBreak - 1) / linesPerBreak;
    for (int i = 0; i < lines; ++i) {
        const int breakNumber = i / linesPerBreak;
        const QString chain = kChains[(i % linesPerBreak) / kLinesPerChainAndBreak];
        const QString line =
            AdvertLog_FN::MakeAdLogLineFromSeconds(
                static_cast<float>(breakNumber * (86400 / breaks)), chain,
                QString::number(1000 + i % 900), QStringLiteral("Advert %1").arg(i),
                QStringLiteral("SCH%1").arg(i), 30.0f)
                .value();
        file.write(line.toUtf8() + "\r\n");
    }
    // Written long enough ago not to count as still in the writing.
    return file.flush() && file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// The bench's splits on the data root, the profile loaded.
struct BenchSplits {
    explicit BenchSplits(int splitCount) : count(splitCount) {}
    int count;
    FakeEngine::Players players{3 * kMostSplits};
    FakeAudioSettings audioSettings{3 * kMostSplits};
    FakeEngine::ItemStore store;
    cSplits splits;

    bool load() {
        splits.SetEngine({&players, &audioSettings, &store});
        splits.Settings().SetNumberSplits(count);
        return splits.LoadProfile(kProfile);
    }
    bool allLoaded() {
        for (int n = 1; n <= count; ++n) {
            if (!splits.Split(n)->HasLogItems())
                return false;
        }
        return true;
    }
};

// In a process of its own: the program has started, loaded its profile and opens the day, which
// copies the newer source over each split's local copy and reads it. Prints the milliseconds it
// took.
int copyOnce(const QString& root, int splitCount) {
    WarmHeap::Reserve(ProgramStartup::kWarmHeapBytes);
    DataRoot::setRoot(root);
    Clock::setManual(kNow);
    BenchSplits bench(splitCount);
    if (!bench.load())
        return BenchSupport::cannotMeasure("the bench profile did not load");
    QElapsedTimer timer;
    timer.start();
    bench.splits.OpenLogFileByDate(today());
    const double ms = msOf(timer);
    if (!bench.allLoaded())
        return BenchSupport::failed("the copy and read did not load every split");
    std::printf("%.3f\n", ms);
    return 0;
}

// The bare reference, in a process of its own with the same heap: what a plain C++ program does
// with the same files. Each split reads the day's log line by line with the standard library and
// writes the lines to a new file in its folder, which then replaces its copy.
int bareOnce(const QString& source, const QStringList& copies) {
    WarmHeap::Reserve(ProgramStartup::kWarmHeapBytes);
    const std::string sourceName = QFile::encodeName(source).toStdString();
    std::size_t lines = 0;
    QElapsedTimer timer;
    timer.start();
    for (const QString& copy : copies) {
        const std::string copyName = QFile::encodeName(copy).toStdString();
        const std::string newName = copyName + ".new";
        std::ifstream log(sourceName, std::ios::binary);
        std::ofstream written(newName, std::ios::binary | std::ios::trunc);
        std::string line;
        while (std::getline(log, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            written << line << "\r\n";
            ++lines;
        }
        written.close();
        if (log.bad() || !written || std::rename(newName.c_str(), copyName.c_str()) != 0)
            return BenchSupport::cannotMeasure("the bare read could not write its copy");
    }
    const double ms = msOf(timer);
    if (lines == 0)
        return BenchSupport::cannotMeasure("the bare read found no lines");
    std::printf("%.3f\n", ms);
    return 0;
}

// Each split's local copy of an earlier version of the day, older than the source.
bool writeEarlierCopies(cSplits& splits, int splitCount, const QByteArray& source) {
    const QByteArray earlier = source.left(source.size() * 9 / 10);
    for (int n = 1; n <= splitCount; ++n) {
        QFile copy(splits.Split(n)->GetDestLogFileName(today(), false));
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!copy.open(QIODevice::WriteOnly) || copy.write(earlier) != earlier.size() ||
            !copy.flush() ||
            !copy.setFileTime(kNow.addSecs(-3600), QFileDevice::FileModificationTime))
            return false;
    }
    return true;
}

// The milliseconds a child process printed; nothing when it failed (it says why) or did not end
// in time. cannotMeasure: it said that it could not measure.
std::optional<double> runChild(const QStringList& arguments, bool& cannotMeasure) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    const bool ended = child.waitForFinished(120000) && child.exitStatus() == QProcess::NormalExit;
    cannotMeasure = ended && child.exitCode() == BenchSupport::kCannotMeasure;
    if (!ended || child.exitCode() != 0)
        return std::nullopt;
    return child.readAllStandardOutput().trimmed().toDouble();
}

struct SizeFigures {
    std::vector<double> programMs;
    std::vector<double> bareMs;
    std::vector<double> ratios;
};

// Runs of the program and of the bare read, taking turns, on a log of that many lines; the exit
// status.
int benchSize(int lines, int splitCount, int runs, SizeFigures& figures) {
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    Clock::setManual(kNow);
    BenchSplits bench(kMostSplits);
    if (!configureSplits() || !bench.load())
        return BenchSupport::cannotMeasure("the bench profile cannot be made");
    const QString source = bench.splits.Split(1)->GetSourceLogFileName(today(), false);
    QFile sourceFile(source);
    if (!writeSourceLog(source, lines, kNow.addSecs(-600)) || !sourceFile.open(QIODevice::ReadOnly))
        return BenchSupport::cannotMeasure("the source log cannot be written");
    const QByteArray text = sourceFile.readAll();
    for (int run = 0; run < runs; ++run) {
        if (!writeEarlierCopies(bench.splits, splitCount, text))
            return BenchSupport::cannotMeasure("the earlier copies cannot be written");
        bool unmeasured = false;
        const std::optional<double> program = runChild(
            {QString::fromLatin1(kCopyOnce), root.Path(), QString::number(splitCount)}, unmeasured);
        if (!program)
            return unmeasured ? BenchSupport::kCannotMeasure
                              : BenchSupport::failed("the program's copy and read failed");
        if (!writeEarlierCopies(bench.splits, splitCount, text))
            return BenchSupport::cannotMeasure("the earlier copies cannot be written");
        QStringList bareArguments{QString::fromLatin1(kBareOnce), source};
        for (int n = 1; n <= splitCount; ++n)
            bareArguments << bench.splits.Split(n)->GetDestLogFileName(today(), false);
        const std::optional<double> bare = runChild(bareArguments, unmeasured);
        if (!bare || *bare <= 0.0)
            return BenchSupport::cannotMeasure("the bare read failed");
        figures.programMs.push_back(*program);
        figures.bareMs.push_back(*bare);
        figures.ratios.push_back(*program / *bare);
    }
    return 0;
}

// The local copies read again, without copying, on a log of its own; the exit status.
int benchReadOnly(std::vector<double>& readMs) {
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    BenchSplits bench(kMostSplits);
    if (!configureSplits() || !bench.load())
        return BenchSupport::cannotMeasure("the bench profile cannot be made");
    const QString source = bench.splits.Split(1)->GetSourceLogFileName(today(), false);
    if (!writeSourceLog(source, kOtherFiguresLines, kNow.addSecs(-600)))
        return BenchSupport::cannotMeasure("the source log cannot be written");
    bench.splits.OpenLogFileByDate(today());
    if (!bench.allLoaded())
        return BenchSupport::failed("the copy and read did not load every split");
    QElapsedTimer timer;
    for (int round = 0; round < kReadRounds; ++round) {
        timer.start();
        bench.splits.OpenLogFileByDate(today());
        readMs.push_back(msOf(timer));
    }
    return 0;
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

struct CartGroupFigures {
    std::vector<double> loadMs;
    std::vector<double> changedMs;
    std::vector<double> unchangedMs;
    int unchangedWrites = 0; // writes of a file whose groups had not changed
};

// Loading the profile reads the split's cart groups; writing them replaces the file when they
// changed and leaves it alone when not. The exit status.
int benchCartGroups(CartGroupFigures& figures) {
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    if (!writeCartGroupProfile())
        return BenchSupport::cannotMeasure("the cart-group profile cannot be written");
    FakeEngine::Players players(3);
    FakeAudioSettings audioSettings(3);
    cSplits splits;
    splits.SetEngine({&players, &audioSettings, nullptr});
    splits.Settings().SetNumberSplits(1);
    QElapsedTimer timer;
    for (int round = 0; round < kGroupRounds; ++round) {
        timer.start();
        if (!splits.LoadProfile(kGroupsProfile))
            return BenchSupport::failed("the cart-group profile did not load");
        figures.loadMs.push_back(msOf(timer));
    }
    cSplit& split = *splits.Split(1);
    const auto group = split.GetCartGroupSplit(kGroups);
    if (!group || group->HDReferences().size() != kCartsPerGroup)
        return BenchSupport::failed("the last cart group was not read whole");
    const QString file = ProfileIni::ProfileFolder(kGroupsProfile) + "/SplitCartGroups1.ini";
    for (int round = 0; round < kGroupRounds; ++round) {
        group->SetLastItemPlayed(static_cast<std::int16_t>(1 + round % kCartsPerGroup));
        timer.start();
        if (!split.WriteCartGroups())
            return BenchSupport::failed("the changed cart groups were not written");
        figures.changedMs.push_back(msOf(timer));
        const std::optional<FileStamp> before = FileStamp::Of(file);
        timer.start();
        if (!split.WriteCartGroups())
            return BenchSupport::failed("the unchanged cart groups were not written");
        figures.unchangedMs.push_back(msOf(timer));
        if (!before || !before->IsUnchangedAt(file))
            ++figures.unchangedWrites;
    }
    return 0;
}

QList<int> listOption(const QStringList& arguments, const QString& name, QList<int> values) {
    for (const QString& argument : arguments) {
        if (!argument.startsWith(name))
            continue;
        values.clear();
        for (const QString& value : argument.mid(name.size()).split(QLatin1Char(',')))
            values.append(std::max(1, value.toInt()));
    }
    return values;
}

bool reportSize(int lines, int splitCount, const SizeFigures& figures) {
    std::printf("%d lines, %d split%s:\n", lines, splitCount, splitCount == 1 ? "" : "s");
    BenchSupport::printSpread("  program: copy and read, first call", figures.programMs, "ms");
    BenchSupport::printSpread("  bare read and line split", figures.bareMs, "ms");
    const Spread ratio = BenchSupport::printSpread("  ratio of each run", figures.ratios, "");
    return BenchSupport::goal(ratio.Median <= kRatioGoal, "median ratio <= 2");
}

// Time per line at the largest log against that at 10,000 lines, by median.
bool reportLinearity(int splitCount, const std::map<int, SizeFigures>& sizes) {
    const auto from = sizes.find(kLinearFrom);
    const auto largest = std::prev(sizes.end());
    if (from == sizes.end() || largest->first <= kLinearFrom)
        return true;
    const auto perLine = [](const std::pair<const int, SizeFigures>& size) {
        return BenchSupport::spreadOf(size.second.programMs).Median / size.first;
    };
    const double growth = perLine(*largest) / perLine(*from);
    std::printf("%d split%s: time per line at %d lines / at %d lines: %.3f\n", splitCount,
                splitCount == 1 ? "" : "s", largest->first, kLinearFrom, growth);
    return BenchSupport::goal(growth <= kLinearGoal, "linear, <= 1.25");
}

// The exit status of the read-only and cart-group rounds.
int reportOtherFigures() {
    std::vector<double> readMs;
    CartGroupFigures groups;
    if (const int status = benchReadOnly(readMs))
        return status;
    if (const int status = benchCartGroups(groups))
        return status;
    std::printf("%d lines, %d splits:\n", kOtherFiguresLines, kMostSplits);
    BenchSupport::printSpread("  read only, all splits", readMs, "ms");
    std::printf("cart groups, %d x %d carts:\n", kGroups, kCartsPerGroup);
    BenchSupport::printSpread("  LoadProfile", groups.loadMs, "ms");
    BenchSupport::printSpread("  WriteCartGroups, one group changed", groups.changedMs, "ms");
    BenchSupport::printSpread("  WriteCartGroups, nothing changed", groups.unchangedMs, "ms");
    std::printf("  unchanged files written: %d of %d\n", groups.unchangedWrites, kGroupRounds);
    return BenchSupport::exitStatus(
        BenchSupport::goal(groups.unchangedWrites == 0, "an unchanged file is not written"));
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == kCopyOnce)
        return copyOnce(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (argc >= 4 && QByteArray(argv[1]) == kBareOnce)
        return bareOnce(app.arguments().at(2), app.arguments().mid(3));
    const QStringList arguments = app.arguments().mid(1);
    const int runs = listOption(arguments, "--runs=", {7}).value(0);
    const QList<int> lineCounts =
        listOption(arguments, "--lines=", {1000, 5000, 10000, 20000, 50000, 100000});
    const QList<int> splitCounts = listOption(arguments, "--splits=", {1, kMostSplits});

    bool met = true;
    for (const int splitCount : splitCounts) {
        std::map<int, SizeFigures> sizes;
        for (const int lines : lineCounts) {
            SizeFigures& figures = sizes[lines];
            if (const int status =
                    benchSize(lines, std::min(splitCount, kMostSplits), runs, figures))
                return status;
            met = reportSize(lines, splitCount, figures) && met;
        }
        met = reportLinearity(splitCount, sizes) && met;
    }
    return BenchSupport::combinedStatus(BenchSupport::exitStatus(met), reportOtherFigures());
}
