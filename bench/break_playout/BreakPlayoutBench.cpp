// BreakPlay on four splits in one process, silent output, from the first play of the process on
// once the engine has readied itself; then a fresh network program's first break, heard at a
// private sound server's monitor (ColdBreakPlay). Exits 1 when a goal is missed, whatever else
// could not be measured; 2 when it cannot measure, a state of the sink whose first breaks could
// not all be judged among them (it says so and goes on to the others).
#include "AdvertLog_FN.h"
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "ColdBreakPlay.h"
#include "IDateTimeUtility.h"
#include "IniFile.h"
#include "ProfileIni.h"
#include "StandingLoad.h"
#include "UnjudgedCases.h"
#include "cPlayerStream.h"
#include "cPlayers.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kSplits = 4;
constexpr int kRounds = 20;
constexpr int kColdRuns = 10;
const QString kProfile = QStringLiteral("Bench");

// Four splits of chains A to D, each with a break at 09:30 of three 2 s adverts today.
bool writeProfile(const QString& sourceFolder) {
    for (int n = 1; n <= kSplits; ++n) {
        IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split%1.ini").arg(n));
        if (!ini.load())
            return false;
        ini.writeString(QStringLiteral("LogFiles"), QStringLiteral("SourceDirectory"),
                        sourceFolder);
        ini.writeString(QStringLiteral("LogFiles"), QStringLiteral("Prefix"), QStringLiteral("AD"));
        ini.writeString(QStringLiteral("General"), QStringLiteral("TXChainCode"),
                        QString(QChar('A' + n - 1)));
        if (!ini.save())
            return false;
    }
    return true;
}

bool writeDay(cSplit& split, std::int32_t day) {
    QFile file(split.GetDestLogFileName(day, false));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    for (const char* cart : {"1001", "1002", "1003"})
        file.write(AdvertLog_FN::MakeAdLogLine(QStringLiteral("09:30:00"), split.LogTXChainCode(),
                                               cart, QStringLiteral("Advert"), QString(), 2.0f)
                       .value()
                       .toUtf8() +
                   "\r\n");
    return true;
}

struct Round {
    std::vector<double> latencyMs; // BreakPlay to the first sample, per split
    double handlerMs = 0.0;        // BreakPlay's own time, before the engine can start anything
    double skewMs = 0.0;
    qint64 skewFrames = 0;
};

// One BreakPlay; the break is cued again afterwards for the next round.
bool playRound(cSplits& splits, cPlayers& players, bool cuedBefore, Round& round) {
    if (cuedBefore) {
        splits.BreakCueInPlayers(false, 0);
        const auto ready = [&] {
            for (int n = 1; n <= kSplits; ++n) {
                if (!players.Engine()->Stream(splits.Split(n)->LogPlayer())->IsReady())
                    return false;
            }
            return true;
        };
        if (!waitFor(ready, 5000))
            return false;
    }
    const qint64 playNs = steadyNs();
    if (!splits.BreakPlay(false, 0))
        return false;
    round.handlerMs = double(steadyNs() - playNs) / 1e6;
    const auto started = [&] {
        for (int n = 1; n <= kSplits; ++n) {
            if (players.Engine()->Stream(splits.Split(n)->LogPlayer())->StartedAtNs() == 0)
                return false;
        }
        return true;
    };
    if (!waitFor(started, 5000))
        return false;
    qint64 firstNs = LLONG_MAX, lastNs = 0, firstFrame = LLONG_MAX, lastFrame = 0;
    for (int n = 1; n <= kSplits; ++n) {
        const cPlayerStream* stream = players.Engine()->Stream(splits.Split(n)->LogPlayer());
        round.latencyMs.push_back(double(stream->StartedAtNs() - playNs) / 1e6);
        firstNs = std::min(firstNs, stream->StartedAtNs());
        lastNs = std::max(lastNs, stream->StartedAtNs());
        firstFrame = std::min(firstFrame, stream->StartedAtOutputFrame());
        lastFrame = std::max(lastFrame, stream->StartedAtOutputFrame());
    }
    round.skewMs = double(lastNs - firstNs) / 1e6;
    round.skewFrames = lastFrame - firstFrame;
    splits.BreakReCueCurrent(false, 0);
    return true;
}

using ColdBreakPlay::kMaxGoalMs;
using ColdBreakPlay::kMedianGoalMs;

// True when the rounds meet the goal.
bool report(const char* title, const std::vector<Round>& rounds) {
    std::vector<double> all, skews, handler;
    qint64 worstFrames = 0;
    for (const Round& round : rounds) {
        all.insert(all.end(), round.latencyMs.begin(), round.latencyMs.end());
        skews.push_back(round.skewMs);
        handler.push_back(round.handlerMs);
        worstFrames = std::max(worstFrames, round.skewFrames);
    }
    std::sort(all.begin(), all.end());
    std::printf("%s, %zu rounds of %d splits:\n", title, rounds.size(), kSplits);
    std::vector<double> first = rounds.front().latencyMs;
    std::printf("  first round, BreakPlay to first sample:");
    for (int n = 0; n < kSplits; ++n)
        std::printf(" split %d %.3f ms;", n + 1, first[size_t(n)]);
    std::sort(first.begin(), first.end());
    const bool firstMet = first[first.size() / 2] <= kMedianGoalMs && first.back() <= kMaxGoalMs;
    std::printf(" (the same goal: %s)", firstMet ? "met" : "MISSED");
    const double median = all[all.size() / 2];
    std::printf(
        "\n  all rounds: min %.3f ms, median %.3f ms, max %.3f ms (goal: median <= %.0f ms, "
        "max <= %.0f ms)\n",
        all.front(), median, all.back(), kMedianGoalMs, kMaxGoalMs);
    std::sort(handler.begin(), handler.end());
    std::printf("  of which BreakPlay itself (the splits' own work, before any player can start): "
                "median %.3f ms, largest %.3f ms\n",
                handler[handler.size() / 2], handler.back());
    std::printf("  largest skew between splits: %.3f ms of clock, %lld output frames (%.3f ms "
                "of audio)\n",
                *std::max_element(skews.begin(), skews.end()), static_cast<long long>(worstFrames),
                double(worstFrames) * 1000.0 / cAudioEngine::kSampleRate);
    return firstMet && median <= kMedianGoalMs && all.back() <= kMaxGoalMs;
}

} // namespace

int main(int argc, char** argv) {
    if (!StandingLoad::RunBesideLoadIfAsked(argc, argv))
        return BenchSupport::cannotMeasure("the standing load could not be made");
    QCoreApplication app(argc, argv);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    const QString sourceFolder = root.Path() + QStringLiteral("/Source");
    TemporaryCartStore carts;
    for (const char* cart : {"1001", "1002", "1003"}) {
        if (!carts.AddCart(cart, 2.0))
            return BenchSupport::cannotMeasure("the carts cannot be written");
    }
    if (!QDir().mkpath(sourceFolder) || !writeProfile(sourceFolder))
        return BenchSupport::cannotMeasure("the profile cannot be written");

    cPlayers players(3 * kSplits, cAudioEngine::OutputMode::Silent);
    cSplits splits;
    splits.SetEngine({&players, nullptr, &carts.Store()});
    splits.Settings().SetNumberSplits(kSplits);
    const std::int32_t today = IDateTimeUtility::NowSD().Day;
    bool ready = splits.LoadProfile(kProfile);
    for (int n = 1; ready && n <= kSplits; ++n)
        ready = writeDay(*splits.Split(n), today);
    ready =
        ready && splits.OpenLogFileByDate(today) &&
        splits.BreakCueSD(SDDateTime{today, 9.5f * 3600.0f}, true, true, false, false, 0, false);
    if (!ready)
        return BenchSupport::cannotMeasure("the splits cannot be loaded");

    // A station starts the program well before its first break: by then the engine has readied
    // what a first play needs.
    if (!waitFor([&] { return players.Engine()->IsWarm(); }, 5000))
        return BenchSupport::cannotMeasure("the audio engine did not ready itself");
    bool met = true;
    for (bool cuedBefore : {false, true}) {
        std::vector<Round> rounds(kRounds);
        for (Round& round : rounds) {
            if (!playRound(splits, players, cuedBefore, round)) {
                std::printf("a split did not start\n");
                return BenchSupport::exitStatus(false);
            }
        }
        const bool roundsMet = report(cuedBefore ? "Break cued in the players before BreakPlay"
                                                 : "Break cued by BreakPlay itself",
                                      rounds);
        // A break may be played before it was cued into the players: held to the same goal.
        met = roundsMet && met;
    }
    players.Close();
    // Then a fresh program's first break, as a station meets it after a start.
    UnjudgedCases unjudged;
    if (!ColdBreakPlay::Measure(kColdRuns, met, unjudged))
        return unjudged.Status(met, "the fresh programs' first breaks could not be heard");
    return unjudged.Status(met);
}
