// The sound device as a station meets it, through a private PulseAudio server whose sink (a pipe
// sink, whose own output is recorded too) suspends as soon as nothing plays, with a recorder on
// its monitor:
// - starts of a short play with the device suspended, 1 s, 250 ms and 100 ms after the last
//   play ended, while another player plays, and 1 s after the last play with the sink kept
//   awake: from the play command to its first frame heard, as the engine says (the time it
//   gives its first frame at the device) and at the monitor (its onset, see HeardSound), and
//   whether each was heard its whole length; every start counts (see HeardStarts);
// - dumps of a break while it plays: from the dump to silence at the monitor, silence before
//   the dump being a drop-out;
// - one player's 10 s play to the device beside a bare client of the sound server doing the same
//   work (bare_sound_client) with the engine's latency and request size, in rounds of one play
//   of each, the one that goes first taking turns: the CPU time of every thread of the process
//   per second of audio and the wake-ups of every thread over the whole play, until its last
//   frame has played, and each round's ratio; nothing listens to the players' events then, so
//   no time reports go to the main thread;
// - the process idle with the device open.
// --rounds=<n> sets the rounds (7). --self-check=bare|engine measures only the costs, one side
// against itself: a check of the bench, whose ratios should be about 1.0.
// Prints min, median and max; exits 1 when a goal is missed, whatever else could not be
// measured; 2 when it cannot measure, a case whose starts could not all be judged among them (it
// says so and goes on to the others).
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "HeardPlays.h"
#include "HeardStarts.h"
#include "MonitorRecorder.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "StandingLoad.h"
#include "UnjudgedCases.h"
#include "cPlayers.h"
#include "cSinkOutput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using BenchSupport::printSpread;
using BenchSupport::Spread;

namespace {

constexpr int kStartsPerCase = 20;
constexpr int kDumps = 10;
constexpr int kIdleRuns = 5;
constexpr double kPlaySeconds = 10.0;
constexpr double kIdleSeconds = 5.0;

constexpr double kHeardMedianGoalMs = 10.0;
constexpr double kHeardMaxGoalMs = 20.0;
constexpr double kGoalTimesBare = 1.2;
constexpr double kIdleGoalPercent = 0.2;

struct StartCase {
    const char* Name;
    HeardPlays::Device Before;
    qint64 GapMs;
    // A recorder that keeps the sink awake hears the start, so that it hears its first frame.
    MonitorRecorder::Sink Sink = MonitorRecorder::Sink::MaySuspend;
};

const StartCase kCases[] = {{"suspended", HeardPlays::Device::Suspended, 0},
                            {"1 s after the last play", HeardPlays::Device::AfterAGap, 1000},
                            {"250 ms after the last play", HeardPlays::Device::AfterAGap, 250},
                            {"100 ms after the last play", HeardPlays::Device::AfterAGap, 100},
                            {"while another player plays", HeardPlays::Device::Busy, 0},
                            {"1 s after the last play, the sink kept awake",
                             HeardPlays::Device::AfterAGap, 1000,
                             MonitorRecorder::Sink::KeptAwake}};

qint64 ownPid() {
    return QCoreApplication::applicationPid();
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Runs the event loop for a while without waking it on its own.
void pass(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Prints the spread and tells whether it meets the goals of a heard latency.
bool heardGoal(const char* what, const std::vector<double>& values) {
    const Spread spread = printSpread(what, values, "ms");
    return !values.empty() && spread.Median <= kHeardMedianGoalMs && spread.Max <= kHeardMaxGoalMs;
}

// The starts of one case; why a start could not be played, or nothing. Every start counts at its
// onset heard (see HeardStarts); notWhole counts those not heard, or not heard whole; unjudged
// notes the case where its starts could not all be judged, and the bench goes on to the others.
const char* measureCase(HeardPlays& plays, const StartCase& c, bool& met, int& notWhole,
                        UnjudgedCases& unjudged) {
    std::vector<double> engine;
    HeardStarts heard;
    for (int round = 0; round <= kStartsPerCase; ++round) {
        QString why;
        const auto start = plays.PlayOnce(c.Before, c.GapMs, why);
        if (!start) {
            std::fprintf(stderr, "%s: %s\n", c.Name, qPrintable(why));
            return "a start could not be played";
        }
        if (round == 0)
            continue; // it brings the device to where each later round finds it
        if (start->EngineNs != 0)
            engine.push_back(ms(start->EngineNs - start->PlayNs));
        heard.Add(start->Heard, start->PlayNs, QStringLiteral("round %1").arg(round),
                  start->EngineNs);
    }
    std::printf("start %s, play to the first frame heard:\n", c.Name);
    met = heardGoal("  as the engine says", engine) && met;
    const bool onsetMet = heardGoal("  onset at the monitor", heard.Ms());
    met = (onsetMet || UnjudgedCases::NoneJudged(heard)) && met;
    heard.Print("  ");
    notWhole += heard.NotWhole();
    unjudged.Note(QString::fromUtf8(c.Name), heard, true, "  ");
    return nullptr;
}

using BenchSupport::ThreadCost;

// Per thread name: CPU ms and wake-ups per second of audio between two looks.
using ThreadRates = std::map<QByteArray, std::pair<double, double>>;
ThreadRates threadRates(const std::map<QByteArray, ThreadCost>& before,
                        const std::map<QByteArray, ThreadCost>& after, double seconds) {
    ThreadRates rates;
    for (const auto& [name, cost] : after) {
        const auto was = before.find(name);
        const ThreadCost start = was == before.end() ? ThreadCost{} : was->second;
        rates[name] = {(cost.CpuSeconds - start.CpuSeconds) * 1000.0 / seconds,
                       double(cost.Wakes - start.Wakes) / seconds};
    }
    return rates;
}

// Where the process's cost goes: the median of each thread over the rounds.
void printThreadMedians(const std::vector<ThreadRates>& rounds) {
    std::map<QByteArray, std::pair<std::vector<double>, std::vector<double>>> byThread;
    for (const ThreadRates& round : rounds) {
        for (const auto& [name, rate] : round) {
            byThread[name].first.push_back(rate.first);
            byThread[name].second.push_back(rate.second);
        }
    }
    for (const auto& [name, values] : byThread)
        std::printf("    thread %-16s median %6.2f ms CPU, %5.1f wake-ups per s of audio\n",
                    name.constData(), BenchSupport::spreadOf(values.first).Median,
                    BenchSupport::spreadOf(values.second).Median);
}

struct PlayCost {
    double CpuMsPerSecond = 0.0;
    double WakesPerSecond = 0.0;
    ThreadRates Threads; // the engine's only
};

// The whole process from its threads' rates.
PlayCost processCost(ThreadRates threads) {
    PlayCost cost;
    for (const auto& [name, rate] : threads) {
        cost.CpuMsPerSecond += rate.first;
        cost.WakesPerSecond += rate.second;
    }
    cost.Threads = std::move(threads);
    return cost;
}

// One long play from a suspended sink to its end, with no recorder in the process. The process
// is looked at once before and once after: the bench's own reading of /proc is not the engine's.
std::optional<PlayCost> enginePlays(cPlayers& players, const HDItemPtr& item) {
    if (!PrivateSoundServer::WaitUntilSuspended())
        return std::nullopt;
    IPlayer& player = *players.Player(1);
    const auto threadsBefore = BenchSupport::threadCostsByName(ownPid());
    // Woken only by the player's end: a wait that looks now and then would count its own wake-ups.
    QEventLoop untilEmpty;
    QTimer::singleShot(int(kPlaySeconds * 1000) + 10000, &untilEmpty, &QEventLoop::quit);
    // Heard from the engine itself: nothing listens to the players' events, so the time reports
    // wake nobody.
    const auto ended =
        QObject::connect(players.Engine(), &cAudioEngine::StreamEventRaised, &untilEmpty,
                         [&](const StreamEvent& event) {
                             if (event.Player == 1 && event.Code == PlayerCodes::kEventEmpty)
                                 untilEmpty.quit();
                         });
    player.Play(item, false);
    untilEmpty.exec();
    QObject::disconnect(ended);
    if (player.Status() != PlayerCodes::kStatusEmpty)
        return std::nullopt;
    ThreadRates threads =
        threadRates(threadsBefore, BenchSupport::threadCostsByName(ownPid()), kPlaySeconds);
    if (threads.empty())
        return std::nullopt; // the kernel keeps no CPU counts of threads
    return processCost(std::move(threads));
}

// From a suspended sink, as the engine's play: a sink that still runs when the client starts
// may ask it for more at a time, and so wake it less often than the engine it is compared with.
std::optional<PlayCost> bareClientPlays(const QString& file) {
    if (!PrivateSoundServer::WaitUntilSuspended())
        return std::nullopt;
    QProcess bare;
    bare.start(QStringLiteral(BARE_SOUND_CLIENT),
               {file, QString::number(cSinkOutput::kTargetLatencyUs),
                QString::number(cSinkOutput::kRequestUs)});
    if (!bare.waitForFinished(int(kPlaySeconds * 1000) + 30000) || bare.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = bare.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    return PlayCost{fields[1].toDouble(), fields[3].toDouble(), {}};
}

// What is compared with what: the engine with the bare client, or, as a check of the bench
// itself, one of them with itself (ratios of about 1.0).
struct CostSides {
    const char* Name;
    const char* ReferenceName;
    std::function<std::optional<PlayCost>()> Measured;
    std::function<std::optional<PlayCost>()> Reference;
};

struct CostFigures {
    std::vector<double> Cpu, Wakes;
    std::vector<ThreadRates> Threads;

    void Add(const PlayCost& cost) {
        Cpu.push_back(cost.CpuMsPerSecond);
        Wakes.push_back(cost.WakesPerSecond);
        if (!cost.Threads.empty())
            Threads.push_back(cost.Threads);
    }
    void Print(const char* name) const {
        std::printf("%s, one 10 s play to the device from the suspended sink:\n", name);
        printSpread("  CPU of all threads", Cpu, "ms per s of audio");
        printSpread("  wake-ups of all threads", Wakes, "per s of audio");
        if (!Threads.empty())
            printThreadMedians(Threads);
    }
};

// Rounds of one play of each side, one after the other, the side that goes first taking turns,
// so that both meet the same stretch of the machine's load; each round gives its own ratio. The
// goal holds the median of the rounds' ratios. False when a play could not be measured.
bool compareCosts(const CostSides& sides, int rounds, bool& met) {
    CostFigures measured, reference;
    std::vector<double> cpuRatios, wakeRatios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<PlayCost> first, second;
        const bool measuredFirst = round % 2 == 0;
        first = measuredFirst ? sides.Measured() : sides.Reference();
        if (first)
            second = measuredFirst ? sides.Reference() : sides.Measured();
        if (!first || !second)
            return false;
        const PlayCost& ours = measuredFirst ? *first : *second;
        const PlayCost& theirs = measuredFirst ? *second : *first;
        measured.Add(ours);
        reference.Add(theirs);
        cpuRatios.push_back(ours.CpuMsPerSecond / theirs.CpuMsPerSecond);
        wakeRatios.push_back(ours.WakesPerSecond / theirs.WakesPerSecond);
        std::printf("  round %d (%s first): CPU %.3f / %.3f ms per s = %.3f, wake-ups %.1f / "
                    "%.1f per s = %.3f\n",
                    round + 1, measuredFirst ? sides.Name : sides.ReferenceName,
                    ours.CpuMsPerSecond, theirs.CpuMsPerSecond, cpuRatios.back(),
                    ours.WakesPerSecond, theirs.WakesPerSecond, wakeRatios.back());
    }
    measured.Print(sides.Name);
    reference.Print(sides.ReferenceName);
    const auto cpu = printSpread("CPU ratio of the rounds", cpuRatios, "");
    const auto wakes = printSpread("wake-up ratio of the rounds", wakeRatios, "");
    met = BenchSupport::goal(cpu.Median <= kGoalTimesBare && wakes.Median <= kGoalTimesBare,
                             "CPU and wake-ups: median of the rounds' ratios <= 1.2") &&
          met;
    return true;
}

// Percent of a core that the process takes with the device open and nothing playing.
std::optional<double> idlePercent() {
    if (!PrivateSoundServer::WaitUntilSuspended())
        return std::nullopt;
    const double before = BenchSupport::threadCpuSeconds(ownPid());
    pass(int(kIdleSeconds * 1000));
    return (BenchSupport::threadCpuSeconds(ownPid()) - before) * 100.0 / kIdleSeconds;
}

// The dumps of a break while it plays: from the dump to silence at the monitor. Silence heard
// before the dump is a drop-out: a miss. False when a break could not be played.
bool measureDumps(HeardPlays& plays, bool& met) {
    std::vector<double> dumps;
    int dropOuts = 0;
    for (int round = 0; round < kDumps; ++round) {
        QString why;
        const auto silentAfter = plays.DumpAt(1.2f + 0.05f * float(round), why);
        if (!silentAfter) {
            std::fprintf(stderr, "dump: %s\n", qPrintable(why));
            return false;
        }
        dumps.push_back(ms(*silentAfter));
        dropOuts += *silentAfter < 0 ? 1 : 0;
    }
    std::printf("dump while a break plays:\n");
    met = heardGoal("  dump to silence at the monitor", dumps) && met;
    met = BenchSupport::goal(dropOuts == 0, "no break silent before its dump") && met;
    return true;
}

// The starts of every case and the dumps, heard at the monitor; why it could not go on, or
// nothing. unjudged says the cases whose starts could not all be judged.
const char* measureHeard(cPlayers& players, TemporaryCartStore& carts, bool& met,
                         UnjudgedCases& unjudged) {
    int notWhole = 0;
    bool heardMet = true;
    for (const StartCase& c : kCases) {
        MonitorRecorder recorder(QByteArray(), c.Sink);
        if (!recorder.IsRecording())
            return "the sink's monitor cannot be recorded";
        HeardPlays plays(players, carts, recorder);
        if (c.Before == HeardPlays::Device::Busy && !plays.KeepBusy())
            return "the other player does not play";
        if (const char* why = measureCase(plays, c, heardMet, notWhole, unjudged))
            return why;
        players.Player(2)->CloseItem(0.0f);
    }
    std::printf("starts not heard, or not heard their whole length: %d of %d\n", notWhole,
                int(std::size(kCases)) * kStartsPerCase);
    met = BenchSupport::goal(heardMet && notWhole == 0, "heard: median <= 10 ms, max <= 20 ms in "
                                                        "every case, every start heard whole") &&
          met;
    unjudged.Print();
    MonitorRecorder recorder;
    HeardPlays plays(players, carts, recorder);
    if (!recorder.IsRecording() || !measureDumps(plays, met))
        return "a break could not be dumped";
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (!StandingLoad::RunBesideLoadIfAsked(argc, argv))
        return BenchSupport::cannotMeasure("the standing load could not be made");
    BenchSupport::startBench();
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int rounds =
        BenchSupport::option(arguments, QStringLiteral("--rounds"), QStringLiteral("7")).toInt();
    // A check of the bench itself: one side measured against itself, costs only.
    const QString selfCheck =
        BenchSupport::option(arguments, QStringLiteral("--self-check"), QString());
    if (rounds < 1 || (!selfCheck.isEmpty() && selfCheck != QLatin1String("bare") &&
                       selfCheck != QLatin1String("engine")))
        return BenchSupport::cannotMeasure(
            "usage: sound_device_bench [--rounds=<n>] [--self-check=bare|engine]");
    PrivateSoundServer server({}, PrivateSoundServer::Sinks::Pipe);
    if (!server.IsRunning() || SoundServerQuery::List().All.isEmpty())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    TemporaryCartStore carts;
    if (!HeardPlays::AddCarts(carts) || !carts.AddCart("0010", kPlaySeconds))
        return BenchSupport::cannotMeasure("the carts cannot be written");
    cPlayers players(2, cAudioEngine::OutputMode::Device);
    if (players.Engine()->IsSilent())
        return BenchSupport::cannotMeasure("the engine chose the silent output");
    std::printf("sound device: private PulseAudio, pipe sink suspended whenever idle; latency "
                "%d ms, requests of %d ms\n",
                cSinkOutput::kTargetLatencyUs / 1000, cSinkOutput::kRequestUs / 1000);

    bool all = true;
    UnjudgedCases unjudged;
    if (selfCheck.isEmpty()) {
        if (const char* why = measureHeard(players, carts, all, unjudged))
            return unjudged.Status(all, why);
    }

    const HDItemPtr long10s = carts.Store().GetItem("0010");
    const auto engine = [&] { return enginePlays(players, long10s); };
    const auto bare = [&] { return bareClientPlays(long10s->FileName()); };
    const CostSides sides = selfCheck.isEmpty() ? CostSides{"engine", "bare client", engine, bare}
                            : selfCheck == QLatin1String("engine")
                                ? CostSides{"engine", "engine again", engine, engine}
                                : CostSides{"bare client", "bare client again", bare, bare};
    if (!compareCosts(sides, rounds, all))
        return unjudged.Status(all, "a long play did not end");
    if (!selfCheck.isEmpty())
        return BenchSupport::exitStatus(all);

    std::vector<double> idle;
    for (int run = 0; run < kIdleRuns; ++run) {
        const auto percent = idlePercent();
        if (!percent)
            return unjudged.Status(all, "the sink did not suspend");
        idle.push_back(*percent);
    }
    const auto idleSpread = printSpread("idle with the device open", idle, "% of a core");
    players.Close();
    all = BenchSupport::goal(idleSpread.Max < kIdleGoalPercent, "idle < 0.2 % in every run") && all;
    return unjudged.Status(all);
}
