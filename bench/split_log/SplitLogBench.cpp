// Four splits copy one day's advert log of 5,000 lines into their local copies and read their
// own chain's lines into breaks; then read the local copies again without copying. Then one
// split loads a profile whose cart-group file holds 400 groups of 20 carts, and writes the
// groups back. Prints the time of each and the peak memory of the process.
#include "AdvertLog_FN.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSplits = 4;
constexpr int kLines = 5000;
constexpr int kLinesPerChainAndBreak = 5;
constexpr int kReadRounds = 20;
constexpr int kGroups = 400;
constexpr int kCartsPerGroup = 20;
constexpr int kGroupRounds = 5;
const QString kProfile = QStringLiteral("Bench");
const QString kGroupsProfile = QStringLiteral("BenchGroups");
const QStringList kChains{"AA", "BB", "CC", "DD"};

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

// Loading the profile reads the split's cart groups; writing them replaces the file.
bool benchCartGroups(double& loadMs, double& writeMs) {
    if (!writeCartGroupProfile())
        return false;
    FakeEngine::Players players(3);
    FakeAudioSettings audioSettings(3);
    cSplits splits;
    splits.SetEngine({&players, &audioSettings, nullptr});
    splits.Settings().SetNumberSplits(1);
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < kGroupRounds; ++round) {
        if (!splits.LoadProfile(kGroupsProfile))
            return false;
    }
    loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kGroupRounds;
    const auto group = splits.Split(1)->GetCartGroupSplit(kGroups);
    if (!group || group->HDReferences().size() != kCartsPerGroup)
        return false;
    timer.restart();
    for (int round = 0; round < kGroupRounds; ++round) {
        if (!splits.Split(1)->WriteCartGroups())
            return false;
    }
    writeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kGroupRounds;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    const QDateTime now(QDate(2010, 11, 15), QTime(9, 0));
    Clock::setManual(now);
    const std::int32_t day = SDDateTime::fromDate(now.date()).Day;

    FakeEngine::Players players(3 * kSplits);
    FakeAudioSettings audioSettings(3 * kSplits);
    FakeEngine::ItemStore store;
    cSplits splits;
    splits.SetEngine({&players, &audioSettings, &store});
    splits.Settings().SetNumberSplits(kSplits);
    if (!configureSplits() || !splits.LoadProfile(kProfile)) {
        std::fprintf(stderr, "profile not loaded\n");
        return 1;
    }
    QFile source(splits.Split(1)->GetSourceLogFileName(day, false));
    if (!writeSourceLog(source.fileName(), now.addSecs(-600))) {
        std::fprintf(stderr, "source log not written\n");
        return 1;
    }
    const long peakBefore = BenchSupport::peakMemoryKb();

    // As the program opens a day: the collection asks each split in turn.
    QElapsedTimer timer;
    timer.start();
    splits.OpenLogFileByDate(day);
    const double copyAndReadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    for (int n = 1; n <= kSplits; ++n) {
        if (!splits.Split(n)->HasLogItems()) {
            std::fprintf(stderr, "split %d did not load\n", n);
            return 1;
        }
    }

    int breaks = 0;
    for (int n = 1; n <= kSplits; ++n) {
        for (std::int16_t i = 1; !splits.Split(n)->GetBreakKey(i).isEmpty(); ++i)
            ++breaks;
    }

    timer.restart();
    for (int round = 0; round < kReadRounds; ++round)
        splits.OpenLogFileByDate(day);
    const double readMs = static_cast<double>(timer.nsecsElapsed()) / 1e6 / kReadRounds;

    std::printf("log of %d lines, %d splits, %d breaks in all\n", kLines, kSplits, breaks);
    std::printf("copy and read, all splits: %.1f ms\n", copyAndReadMs);
    std::printf("read only, all splits:     %.1f ms (mean of %d rounds)\n", readMs, kReadRounds);
    std::printf("peak memory: %ld KiB (%ld KiB before the logs were read)\n",
                BenchSupport::peakMemoryKb(), peakBefore);

    double loadMs = 0.0;
    double writeMs = 0.0;
    if (!benchCartGroups(loadMs, writeMs)) {
        std::fprintf(stderr, "cart groups not loaded or written\n");
        return 1;
    }
    std::printf("cart groups, %d x %d carts: LoadProfile %.1f ms, WriteCartGroups %.1f ms "
                "(mean of %d rounds)\n",
                kGroups, kCartsPerGroup, loadMs, writeMs, kGroupRounds);
    return 0;
}
