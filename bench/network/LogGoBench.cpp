#include "LogGoBench.h"

#include "BareTree.h"
#include "BenchSupport.h"
#include "HeardSound.h"
#include "LogGoSound.h"
#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"
#include "ProgramTree.h"
#include "SinkControl.h"
#include "TreeMembers.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::spreadOf;
using BenchSupport::steadyNs;
using LogGoSinks::kSlaves;

namespace {

// The program's median start of a round at most this many times the bare processes'.
constexpr double kRatioGoal = 2.0;
constexpr int kReadyMs = 20000;
constexpr int kSuspendMs = 10000;
// Each tone is heard whole, and a little of the silence after it, well within this.
constexpr qint64 kHeardAfterNs = LogGoSound::kToneNs + 400'000'000;
constexpr int kHeardWaitMs = 10000;

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Waits, looking every stepMs, until the condition holds or the time is up.
bool waitEvery(const std::function<bool()>& condition, int timeoutMs, int stepMs) {
    const qint64 endNs = steadyNs() + qint64(timeoutMs) * 1'000'000;
    while (!condition()) {
        if (steadyNs() > endNs)
            return false;
        BenchSupport::pause(stepMs);
    }
    return true;
}

// A recorder at the monitor of each slave's sink.
class SlaveMonitors {
public:
    SlaveMonitors() {
        for (int n = 0; n < kSlaves; ++n)
            m_recorders.push_back(std::make_unique<MonitorRecorder>(LogGoSinks::Slave(n)));
    }
    bool Recording() const {
        return std::all_of(m_recorders.begin(), m_recorders.end(),
                           [](const auto& recorder) { return recorder->IsRecording(); });
    }
    bool AllSuspended() const {
        for (int n = 0; n < kSlaves; ++n) {
            if (SinkControl::State(LogGoSinks::Slave(n)) != QLatin1String("SUSPENDED"))
                return false;
        }
        return true;
    }
    bool RecordedUntil(qint64 ns) const {
        return std::all_of(m_recorders.begin(), m_recorders.end(),
                           [&](const auto& recorder) { return recorder->RecordedUntilNs() >= ns; });
    }
    HeardSound Heard(int n, qint64 fromNs, qint64 toNs) const {
        return HeardSound::Find(*m_recorders.at(size_t(n)), fromNs, toNs, LogGoSound::kToneNs);
    }

private:
    std::vector<std::unique_ptr<MonitorRecorder>> m_recorders;
};

// One LOG GO of a side, heard at every slave's sink.
struct Round {
    qint64 GoNs = 0;
    std::vector<HeardSound> Heard;
};

std::optional<Round> goOnce(LogGoTree& tree, const SlaveMonitors& monitors) {
    if (!BenchSupport::waitFor([&] { return tree.Ready(); }, kReadyMs)) {
        std::fprintf(stderr, "loggo: the %s slaves are not ready to start\n", tree.Name());
        return std::nullopt;
    }
    // Both sides start every device from suspended, whichever went before.
    if (!waitEvery([&] { return monitors.AllSuspended(); }, kSuspendMs, 20)) {
        std::fprintf(stderr, "loggo: a slave's sink did not suspend\n");
        return std::nullopt;
    }
    Round round;
    round.GoNs = steadyNs();
    tree.Go();
    // A slave that never starts is not heard: it counts below.
    const qint64 heardByNs = round.GoNs + kHeardAfterNs;
    BenchSupport::waitFor([&] { return monitors.RecordedUntil(heardByNs); }, kHeardWaitMs);
    for (int n = 0; n < kSlaves; ++n)
        round.Heard.push_back(monitors.Heard(n, round.GoNs, heardByNs));
    tree.Dump();
    return round;
}

// What one side's rounds heard.
struct SideFigures {
    std::vector<double> Onsets; // ms after the LOG GO, the starts heard whole
    std::vector<double> RoundMedians;
    int NotWhole = 0;
    int BeganUnheard = 0;
    std::vector<QString> NotWholeSaid; // what was heard of each start that was not heard whole
    int Rounds = 0;

    // The median of the round's starts heard whole; nothing when none was.
    std::optional<double> Add(const Round& round) {
        std::vector<double> onsets;
        ++Rounds;
        for (std::size_t n = 0; n < round.Heard.size(); ++n) {
            const HeardSound& heard = round.Heard[n];
            if (!heard.Whole) {
                ++NotWhole;
                NotWholeSaid.push_back(notWholeText(heard, round, Rounds, n));
                continue;
            }
            BeganUnheard += heard.BeganUnheard ? 1 : 0;
            onsets.push_back(ms(heard.OnsetNs - round.GoNs));
        }
        Onsets.insert(Onsets.end(), onsets.begin(), onsets.end());
        if (onsets.empty())
            return std::nullopt;
        RoundMedians.push_back(spreadOf(onsets).Median);
        return RoundMedians.back();
    }

    void Print(const char* side, int rounds) const {
        const Spread all = spreadOf(Onsets);
        const Spread medians = spreadOf(RoundMedians);
        std::printf("  %s: min %.2f ms, median %.2f ms, max %.2f ms; median of a round: min %.2f "
                    "ms, median %.2f ms, max %.2f ms\n",
                    side, all.Min, all.Median, all.Max, medians.Min, medians.Median, medians.Max);
        std::printf("    heard their whole length: %zu of %d (of which %d began where the monitor "
                    "cannot hear, dated from the end)\n",
                    Onsets.size(), rounds * kSlaves, BeganUnheard);
        for (const QString& said : NotWholeSaid)
            std::printf("    not whole: %s\n", qPrintable(said));
    }

private:
    static QString notWholeText(const HeardSound& heard, const Round& round, int roundNumber,
                                std::size_t slave) {
        const QString which =
            QStringLiteral("round %1, slave %2: ").arg(roundNumber).arg(slave + 1);
        if (heard.OnsetNs == 0)
            return which + QStringLiteral("nothing heard");
        return which + QStringLiteral("began %1 ms after the LOG GO, %2 ms of it silent, ended %3 "
                                      "ms after")
                           .arg(ms(heard.OnsetNs - round.GoNs), 0, 'f', 2)
                           .arg(ms(heard.SilenceNs), 0, 'f', 2)
                           .arg(ms(heard.EndNs - round.GoNs), 0, 'f', 2);
    }
};

} // namespace

namespace LogGoBench {

int Run(int rounds) {
    const PrivateSoundServer server(LogGoSinks::All());
    if (!server.IsRunning())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    const SlaveMonitors monitors;
    QTemporaryDir folder;
    const QString tone = folder.path() + QStringLiteral("/tone.wav");
    if (!monitors.Recording() || !folder.isValid() ||
        !LogGoSound::Write(tone, LogGoSound::kToneSeconds + 1.0, 48000, 2))
        return BenchSupport::cannotMeasure("the slaves' sinks cannot be recorded");
    ProgramTree programs;
    BareTree bare(tone, TreeMembers::address(3 + kSlaves));
    if (!programs.Start() || !bare.Start())
        return 1;

    SideFigures programFigures, bareFigures;
    std::vector<double> engineSays, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Each side goes first in turn, so that both meet the same stretch of the machine's load.
        const bool programFirst = round % 2 == 0;
        std::optional<Round> first =
            goOnce(programFirst ? static_cast<LogGoTree&>(programs) : static_cast<LogGoTree&>(bare),
                   monitors);
        std::optional<Round> second;
        if (first)
            second = goOnce(programFirst ? static_cast<LogGoTree&>(bare)
                                         : static_cast<LogGoTree&>(programs),
                            monitors);
        if (!first || !second)
            return 1;
        const Round& programRound = programFirst ? *first : *second;
        const std::optional<double> programMedian = programFigures.Add(programRound);
        const std::optional<double> bareMedian = bareFigures.Add(programFirst ? *second : *first);
        if (programMedian && bareMedian)
            ratios.push_back(*programMedian / *bareMedian);
        for (int n = 0; n < kSlaves; ++n) {
            if (const qint64 engineNs = programs.EngineStartAfter(n, programRound.GoNs))
                engineSays.push_back(ms(engineNs - programRound.GoNs));
        }
    }

    std::printf("LOG GO from the play-out system on the master to the onset heard at each of %d "
                "slaves' sinks (debug level %s), %d rounds of each side taking turns:\n",
                kSlaves, qPrintable(TreeMembers::choices().DebugLevel), rounds);
    programFigures.Print("slave programs", rounds);
    const Spread engine = spreadOf(engineSays);
    std::printf(
        "    as the slave programs' engines say: min %.2f ms, median %.2f ms, max %.2f ms\n",
        engine.Min, engine.Median, engine.Max);
    bareFigures.Print("bare slaves", rounds);
    const Spread ratio =
        BenchSupport::printSpread("  ratio of a round's medians (program / bare)", ratios, "");
    // The recorder itself hears a start short now and then, the bare slaves' as often as the
    // programs': silence within the sink's first rendering after it resumed, with the tone ending
    // where a whole one ends. The programs are held to the bare slaves' count.
    const bool met = !ratios.empty() && ratio.Median <= kRatioGoal &&
                     programFigures.NotWhole <= bareFigures.NotWhole;
    return BenchSupport::goal(met, "median of the rounds' ratios <= 2, no more program starts "
                                   "heard short than bare ones")
               ? 0
               : 1;
}

} // namespace LogGoBench
