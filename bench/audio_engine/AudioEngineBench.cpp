// A break as a station plays it, on the silent output: four players, each cued with six 30 s
// items time-stretched to 0.95, started together in one handler from an idle engine; then the
// rest of the break as fast as the engine can make it. Several runs; prints min, median and max
// of the time from Play to the first sample of the last player, of the skew between the
// players, and of the CPU of every thread of the process per second of audio; exits 1 when a
// goal is missed or the players fail the break, 2 when it cannot measure.
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "IItemList.h"
#include "PlayerCodes.h"
#include "cCartStore.h"
#include "cPlayers.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <vector>

using BenchSupport::peakMemoryKb;
using BenchSupport::printSpread;
using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kPlayers = 4;
constexpr int kItems = 6;
constexpr double kItemSeconds = 30.0;
constexpr float kRatio = 0.95f;
constexpr int kRate = 44100; // unlike the output's, so that every item is also resampled
constexpr int kRuns = 5;

constexpr double kStartMedianGoalMs = 10.0;
constexpr double kStartMaxGoalMs = 30.0;
// Decoding, stretching and mixing a break must leave the machine nearly all its time: at most a
// tenth of one core for all four players together.
constexpr double kCpuGoalMsPerSecond = 100.0;

// Programme-like material: a few tones with some noise, so that the stretcher has work to do.
bool writeItem(const QString& path, int seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const auto sample = [&](qint64 frame, int) {
        const double t = double(frame) / kRate;
        const float tone = float(0.2 * std::sin(2 * M_PI * (220.0 + 40 * seed) * t) +
                                 0.1 * std::sin(2 * M_PI * 1330.0 * t));
        return tone + noise(random);
    };
    return !AudioTestFiles::WriteWav(path, kItemSeconds, kRate, 2, sample).isEmpty();
}

double processCpuSeconds() {
    return BenchSupport::threadCpuSeconds(QCoreApplication::applicationPid());
}

QString reference(int item) {
    return QStringLiteral("%1").arg(item, 4, 10, QLatin1Char('0'));
}

bool allOf(const std::function<bool(int)>& holds) {
    for (int p = 1; p <= kPlayers; ++p) {
        if (!holds(p))
            return false;
    }
    return true;
}

struct Run {
    double StartMs = 0.0;    // Play to the first sample of the last player to start
    double SkewFrames = 0.0; // output frames between the first and the last to start
    double CpuMsPerSecond = 0.0;
    bool Stretched = false; // every player played the stretched length
};

void cue(cPlayers& players, cCartStore& store) {
    for (int p = 1; p <= kPlayers; ++p) {
        ItemListPtr list = IItemList::Create();
        for (int i = 1; i <= kItems; ++i) {
            // The item's own ratio is what the player uses (1.0 unless set), so it is set here.
            HDItemPtr item = store.GetItem(reference(i));
            item->SetTimeStretchRatio(kRatio);
            list->Add(item, 1, 0, QString(), 0);
        }
        IPlayer* player = players.Player(p);
        player->ListAddList(*list);
        player->ItemList()->CueItems(100);
    }
}

// The rest of the break as fast as the engine can make it: the clock moves on only once every
// player has caught up with it.
bool playOut(cPlayers& players) {
    const auto empty = [&](int p) {
        return players.Player(p)->Status() == PlayerCodes::kStatusEmpty;
    };
    double clockSeconds = 0.0;
    while (!allOf(empty) && clockSeconds < kItems * kItemSeconds * 2) {
        Clock::advance(100);
        clockSeconds += 0.1;
        // What the streams raised reaches the players queued: deliver it, or the last "empty"
        // is never heard.
        QCoreApplication::sendPostedEvents();
        waitFor(
            [&] {
                return allOf([&](int p) {
                    const IPlayer* player = players.Player(p);
                    return empty(p) || player->SecondsRemaining() <= 0.0f ||
                           players.Engine()->Position(p) + 0.1 >= clockSeconds;
                });
            },
            5000);
    }
    return waitFor([&] { return allOf(empty); }, 5000);
}

std::optional<Run> runBreak(cPlayers& players, cCartStore& store) {
    Clock::useSystemTime();
    const double cpuBefore = processCpuSeconds();
    cue(players, store);
    if (!waitFor(
            [&] { return allOf([&](int p) { return players.Engine()->Stream(p)->IsReady(); }); },
            10000))
        return std::nullopt;
    // One handler starts all four, as a break start does.
    const qint64 playNs = steadyNs();
    for (int p = 1; p <= kPlayers; ++p)
        players.Player(p)->Play(nullptr, true);
    if (!waitFor(
            [&] {
                return allOf(
                    [&](int p) { return players.Engine()->Stream(p)->StartedAtNs() != 0; });
            },
            5000))
        return std::nullopt;
    qint64 firstFrame = LLONG_MAX, lastFrame = 0, lastNs = 0;
    for (int p = 1; p <= kPlayers; ++p) {
        const cPlayerStream* stream = players.Engine()->Stream(p);
        firstFrame = std::min(firstFrame, stream->StartedAtOutputFrame());
        lastFrame = std::max(lastFrame, stream->StartedAtOutputFrame());
        lastNs = std::max(lastNs, stream->StartedAtNs());
    }
    Clock::setManual(QDateTime::currentDateTime());
    if (!playOut(players))
        return std::nullopt;
    const double breakSeconds = kItems * kItemSeconds * kRatio;
    const bool stretched = allOf([&](int p) {
        const auto entry = players.Player(p)->LastPlayLogEntry();
        return entry && std::abs(entry->SecondsPlayed() - breakSeconds) < 0.5;
    });
    return Run{double(lastNs - playNs) / 1e6, double(lastFrame - firstFrame),
               (processCpuSeconds() - cpuBefore) * 1000.0 / breakSeconds, stretched};
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication app(argc, argv);
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    TemporaryCartStore carts;
    cCartStore& store = carts.Store();
    for (int i = 1; i <= kItems; ++i) {
        CartRecord record;
        record.Reference = reference(i);
        record.File =
            carts.Folder() + QStringLiteral("/") + record.Reference + QStringLiteral(".wav");
        record.Title = QStringLiteral("Advert %1").arg(i);
        if (!writeItem(record.File, i) || !store.AddCart(record))
            return BenchSupport::cannotMeasure("the items cannot be written");
    }

    cPlayers players(kPlayers, cAudioEngine::OutputMode::Silent);
    std::vector<double> startMs, skews, cpu;
    bool stretched = true;
    for (int run = 0; run < kRuns; ++run) {
        const auto measured = runBreak(players, store);
        if (!measured)
            return BenchSupport::failed("the players did not get ready, start or end");
        startMs.push_back(measured->StartMs);
        skews.push_back(measured->SkewFrames);
        cpu.push_back(measured->CpuMsPerSecond);
        stretched = stretched && measured->Stretched;
    }
    std::printf("break of %d x %.0f s at ratio %.2f on %d players, silent output\n", kItems,
                kItemSeconds, double(kRatio), kPlayers);
    const auto start = printSpread("Play to the first sample of the last player", startMs, "ms");
    const auto skew = printSpread("skew between the players", skews, "output frames");
    const auto load = printSpread("CPU of all threads for all players", cpu, "ms per s of audio");
    std::printf("every player played the stretched length: %s\n", stretched ? "yes" : "NO");
    std::printf("peak memory (resident): %.1f MB\n", double(peakMemoryKb()) / 1024.0);

    bool met =
        BenchSupport::goal(start.Median <= kStartMedianGoalMs && start.Max <= kStartMaxGoalMs,
                           "start <= 10 ms median, <= 30 ms max");
    met = BenchSupport::goal(skew.Max == 0.0 && stretched,
                             "every player on the same frame, the stretched length") &&
          met;
    met = BenchSupport::goal(load.Median <= kCpuGoalMsPerSecond, "CPU <= 100 ms per s of audio") &&
          met;
    return BenchSupport::exitStatus(met);
}
