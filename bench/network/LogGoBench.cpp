#include "LogGoBench.h"

#include "BareTree.h"
#include "BenchSupport.h"
#include "BenchTone.h"
#include "HeardSound.h"
#include "HeardStarts.h"
#include "LogGoLegs.h"
#include "MachineSoundServers.h"
#include "MonitorRecorder.h"
#include "ProgramTree.h"
#include "SinkControl.h"
#include "TreeMembers.h"
#include "UnjudgedCases.h"

#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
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
// What a listener would call on time, from the LOG GO to the first sample heard, for every start.
constexpr double kMedianGoalMs = 10.0;
constexpr double kMaxGoalMs = 30.0;
constexpr double kNeverMs = std::numeric_limits<double>::infinity();
constexpr int kReadyMs = 20000;
constexpr int kSettleMs = 10000;
// A start heard at the last moment is heard whole, and a little of the silence after it, by then.
constexpr qint64 kHeardAfterNs = HeardStarts::kHeardWithinNs + BenchTone::kToneNs + 100'000'000;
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

// A recorder at the monitor of each slave's sink. Where they keep the sinks awake, each start is
// heard from its first frame; otherwise every sink suspends between the rounds, as a station's
// device does, and a start's first rendering reaches no monitor.
class SlaveMonitors {
public:
    SlaveMonitors(MonitorRecorder::Sink sinks, const MachineSoundServers& servers)
        : m_sinks(sinks), m_servers(servers) {
        for (int n = 0; n < kSlaves; ++n)
            m_recorders.push_back(std::make_unique<MonitorRecorder>(
                LogGoSinks::Slave(n), sinks, servers.Of(LogGoSinks::Slave(n))));
    }
    bool Recording() const {
        return std::all_of(m_recorders.begin(), m_recorders.end(),
                           [](const auto& recorder) { return recorder->IsRecording(); });
    }
    const char* Case() const {
        return m_sinks == MonitorRecorder::Sink::KeptAwake ? "every sink kept awake"
                                                           : "every sink suspended before each";
    }
    // Nothing plays on any sink any more: each has suspended, or is idle where kept awake.
    bool Settled() const {
        const QLatin1String settled(m_sinks == MonitorRecorder::Sink::KeptAwake ? "IDLE"
                                                                                : "SUSPENDED");
        for (int n = 0; n < kSlaves; ++n) {
            const QByteArray sink = LogGoSinks::Slave(n);
            if (SinkControl::State(sink, m_servers.Of(sink)) != settled)
                return false;
        }
        return true;
    }
    bool RecordedUntil(qint64 ns) const {
        return std::all_of(m_recorders.begin(), m_recorders.end(),
                           [&](const auto& recorder) { return recorder->RecordedUntilNs() >= ns; });
    }
    HeardSound Heard(int n, qint64 fromNs, qint64 toNs) const {
        return HeardSound::Find(*m_recorders.at(size_t(n)), fromNs, toNs, BenchTone::kToneNs);
    }

private:
    MonitorRecorder::Sink m_sinks;
    const MachineSoundServers& m_servers;
    std::vector<std::unique_ptr<MonitorRecorder>> m_recorders;
};

// One LOG GO of a side, heard at every slave's sink.
struct Round {
    qint64 GoNs = 0;
    std::vector<HeardSound> Heard;
};

// Why it could not measure, or nothing.
const char* goOnce(LogGoTree& tree, const SlaveMonitors& monitors, Round& round) {
    if (!BenchSupport::waitFor([&] { return tree.Ready(); }, kReadyMs))
        return tree.Name() == QLatin1String("bare") ? "the bare slaves are not ready to start"
                                                    : "the slave programs are not ready to start";
    // Both sides start every device as the other found it.
    if (!waitEvery([&] { return monitors.Settled(); }, kSettleMs, 20))
        return "a slave's sink did not settle";
    tree.BeforeGo();
    round.GoNs = steadyNs();
    tree.Go();
    // A slave that never starts is not heard: a miss, counted below.
    const qint64 heardByNs = round.GoNs + kHeardAfterNs;
    if (!BenchSupport::waitFor([&] { return monitors.RecordedUntil(heardByNs); }, kHeardWaitMs))
        return "a sink's monitor stopped recording";
    for (int n = 0; n < kSlaves; ++n)
        round.Heard.push_back(monitors.Heard(n, round.GoNs, heardByNs));
    tree.Dump();
    return nullptr;
}

// What one side's rounds heard: every start counts (see HeardStarts). Beside it each start's
// steps, and those of each start later than the listener's goal or not heard whole.
struct SideFigures {
    explicit SideFigures(QString side) : Side(std::move(side)) {}

    QString Side; // its processes' prefix in the steps noted
    HeardStarts Starts;
    std::vector<double> RoundMedians;
    int Rounds = 0;
    LogGoLegs::Figures Steps;
    QStringList Late;

    // The median of the round's starts, or nothing where none of them could be judged.
    std::optional<double> Add(const Round& round) {
        std::vector<double> starts;
        ++Rounds;
        for (std::size_t n = 0; n < round.Heard.size(); ++n) {
            if (const std::optional<double> heardMs =
                    Starts.Add(round.Heard[n], round.GoNs,
                               QStringLiteral("round %1, slave %2").arg(Rounds).arg(n + 1)))
                starts.push_back(*heardMs);
        }
        if (starts.empty())
            return std::nullopt;
        RoundMedians.push_back(spreadOf(starts).Median);
        return RoundMedians.back();
    }

    // engineNs: slave n's engine's own time of its first frame, 0 where it has none.
    void AddSteps(const LogGoLegs& legs, const Round& round,
                  const std::function<qint64(int n)>& engineNs) {
        for (int n = 0; n < int(round.Heard.size()); ++n) {
            const HeardSound& heard = round.Heard[size_t(n)];
            const LogGoLegs::Start start = legs.Of(Side, n, round.GoNs, engineNs(n), heard.OnsetNs);
            Steps.Add(start, round.GoNs);
            if (!heard.Whole || heard.OnsetNs - round.GoNs > qint64(kMaxGoalMs * 1e6))
                Late << QStringLiteral("round %1, slave %2%3: %4")
                            .arg(Rounds)
                            .arg(n + 1)
                            .arg(heard.Whole ? QString() : QStringLiteral(" (not whole)"))
                            .arg(LogGoLegs::Describe(start, round.GoNs));
        }
    }

    // The listener's goal: every start heard whole, in time.
    bool OnTime() const {
        const Spread all = spreadOf(Starts.Ms());
        return Starts.NotWhole() == 0 && all.Median <= kMedianGoalMs && all.Max <= kMaxGoalMs;
    }

    void Print(const char* side) const {
        const Spread all = spreadOf(Starts.Ms());
        const Spread medians = spreadOf(RoundMedians);
        std::printf("  %s, every start: min %.2f ms, median %.2f ms, max %.2f ms; median of a "
                    "round: min %.2f ms, median %.2f ms, max %.2f ms\n",
                    side, all.Min, all.Median, all.Max, medians.Min, medians.Median, medians.Max);
        Starts.Print("    ");
        Steps.Print("    ");
        for (const QString& late : Late)
            std::printf("    later than %.0f ms or not whole, step by step (ms from the LOG GO): "
                        "%s\n",
                        kMaxGoalMs, qPrintable(late));
    }
};

// The rounds of one case, each side going first in turn so that both meet the same stretch of the
// machine's load; why it could not go on, or nothing. met turns false where a goal was missed;
// unjudged notes each side whose starts could not all be judged.
const char* measureCase(ProgramTree& programs, BareTree& bare, const SlaveMonitors& monitors,
                        LogGoLegs& legs, int rounds, bool& met, UnjudgedCases& unjudged) {
    SideFigures programFigures{QString()}, bareFigures{QStringLiteral("bare")};
    std::vector<double> engineSays, ratios;
    for (int round = 0; round < rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        Round first, second;
        LogGoTree& firstSide = programFirst ? static_cast<LogGoTree&>(programs) : bare;
        LogGoTree& secondSide = programFirst ? static_cast<LogGoTree&>(bare) : programs;
        if (const char* why = goOnce(firstSide, monitors, first))
            return why;
        if (const char* why = goOnce(secondSide, monitors, second))
            return why;
        const Round& programRound = programFirst ? first : second;
        const Round& bareRound = programFirst ? second : first;
        const std::optional<double> programMedian = programFigures.Add(programRound);
        const std::optional<double> bareMedian = bareFigures.Add(bareRound);
        // Where the bare slaves were not heard, or a side's starts could not be judged, the round
        // holds nothing to compare with.
        if (programMedian && bareMedian && *bareMedian != kNeverMs)
            ratios.push_back(*programMedian / *bareMedian);
        for (int n = 0; n < kSlaves; ++n) {
            if (const qint64 engineNs = programs.EngineStartAfter(n, programRound.GoNs))
                engineSays.push_back(ms(engineNs - programRound.GoNs));
        }
        legs.Read();
        programFigures.AddSteps(legs, programRound, [&](int n) {
            return programs.EngineStartAfter(n, programRound.GoNs);
        });
        bareFigures.AddSteps(legs, bareRound, [](int) { return qint64(0); });
    }

    std::printf("LOG GO from the play-out system on the master to the onset heard at each of %d "
                "slaves' sinks (debug level %s), %s, %d rounds of each side taking turns:\n",
                kSlaves, qPrintable(TreeMembers::choices().DebugLevel), monitors.Case(), rounds);
    programFigures.Print("slave programs");
    const Spread engine = spreadOf(engineSays);
    std::printf("    as the slave programs' engines say (%zu starts): min %.2f ms, median %.2f ms, "
                "max %.2f ms\n",
                engineSays.size(), engine.Min, engine.Median, engine.Max);
    bareFigures.Print("bare slaves");
    // Starts that could not be judged are said; the goals are judged on the rest.
    for (const SideFigures* side : {&programFigures, &bareFigures})
        unjudged.Note(QStringLiteral("%1, %2 starts")
                          .arg(QLatin1String(monitors.Case()),
                               side->Side.isEmpty() ? QStringLiteral("program") : side->Side),
                      side->Starts, true, "  ");
    const Spread ratio = BenchSupport::printSpread(
        "  ratio of a round's medians (program / bare), rounds the bare slaves were heard in",
        ratios, "");
    met = BenchSupport::goal(!ratios.empty() && ratio.Median <= kRatioGoal,
                             "median of the rounds' ratios <= 2") &&
          met;
    // Beside a machine's other work the bare slaves may lose starts too: the programs lose no more.
    std::printf("  not heard whole within 500 ms: program starts %d, bare starts %d\n",
                programFigures.Starts.NotWhole(), bareFigures.Starts.NotWhole());
    met = BenchSupport::goal(programFigures.Starts.NotWhole() <= bareFigures.Starts.NotWhole(),
                             "no more program starts than bare ones not heard whole") &&
          met;
    met = UnjudgedCases::Goal(programFigures.Starts, programFigures.OnTime(),
                              "every program start heard whole within 500 ms, median <= 10 ms, "
                              "max <= 30 ms") &&
          met;
    return nullptr;
}

} // namespace

namespace LogGoBench {

int Run(int rounds) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return BenchSupport::cannotMeasure("no folder for the tone and the steps noted");
    LogGoLegs legs(folder.path());
    const MachineSoundServers servers(legs);
    if (!servers.Running())
        return BenchSupport::cannotMeasure("no private PulseAudio servers run here");
    const QString tone = folder.path() + QStringLiteral("/tone.wav");
    if (!BenchTone::Write(tone, BenchTone::kToneSeconds + 1.0, 48000, 2))
        return BenchSupport::cannotMeasure("the tone cannot be written");
    ProgramTree programs(legs, servers);
    BareTree bare(tone, TreeMembers::address(3 + kSlaves), legs, servers);
    if (!programs.Start())
        return BenchSupport::cannotMeasure("the network programs did not start");
    if (!bare.Start())
        return BenchSupport::cannotMeasure("the bare processes did not start");

    // A miss anywhere is a miss, whatever else could not be measured.
    bool met = true;
    UnjudgedCases unjudged;
    for (const MonitorRecorder::Sink sinks :
         {MonitorRecorder::Sink::MaySuspend, MonitorRecorder::Sink::KeptAwake}) {
        const SlaveMonitors monitors(sinks, servers);
        const char* why = monitors.Recording() ? nullptr : "the slaves' sinks cannot be recorded";
        if (!why)
            why = measureCase(programs, bare, monitors, legs, rounds, met, unjudged);
        if (why)
            return unjudged.Status(met, why);
    }
    return unjudged.Status(met);
}

} // namespace LogGoBench
