// The sound device as a station meets it, through a private PulseAudio server whose null sink
// suspends as soon as nothing plays, with a recorder on its monitor:
// - starts of a short play with the device suspended, 1 s, 250 ms and 100 ms after the last
//   play ended, and while another player plays: from the play command to its first frame heard,
//   as the engine says (the time it gives its first frame at the device) and as the monitor
//   heard it, and whether each began;
// - dumps of a break while it plays: from the dump to silence at the monitor;
// - one player's 10 s play to the device: the CPU time of every thread of the process per
//   second of audio and the wake-ups of every thread, beside a bare client of the sound server
//   doing the same work (bare_sound_client) with the engine's latency and request size; nothing
//   listens to the players' events then, so no time reports go to the main thread;
// - the process idle with the device open.
// Prints min, median and max; exits 2 when a goal is missed, 1 when it cannot measure.
#include "AudioTestFiles.h"
#include "BenchSupport.h"
#include "DataRoot.h"
#include "HeardPlays.h"
#include "MonitorRecorder.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayers.h"
#include "cSinkOutput.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using BenchSupport::printSpread;
using BenchSupport::Spread;

namespace {

constexpr int kStartsPerCase = 20;
constexpr int kDumps = 10;
constexpr int kRuns = 5;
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
};

const StartCase kCases[] = {{"suspended", HeardPlays::Device::Suspended, 0},
                            {"1 s after the last play", HeardPlays::Device::AfterAGap, 1000},
                            {"250 ms after the last play", HeardPlays::Device::AfterAGap, 250},
                            {"100 ms after the last play", HeardPlays::Device::AfterAGap, 100},
                            {"while another player plays", HeardPlays::Device::Busy, 0}};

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

// The starts of one case; false when it could not measure. notHeard counts the starts that
// did not begin or were not heard.
bool measureCase(HeardPlays& plays, const StartCase& c, bool& met, int& notHeard) {
    std::vector<double> engine, monitor;
    for (int round = 0; round <= kStartsPerCase; ++round) {
        QString why;
        const auto start = plays.PlayOnce(c.Before, c.GapMs, why);
        if (!start) {
            std::fprintf(stderr, "%s: %s\n", c.Name, qPrintable(why));
            return false;
        }
        if (round == 0)
            continue; // it brings the device to where each later round finds it
        if (start->EngineNs == 0 || start->HeardNs == 0) {
            ++notHeard;
            continue;
        }
        engine.push_back(ms(start->EngineNs - start->PlayNs));
        monitor.push_back(ms(start->HeardNs - start->PlayNs));
    }
    std::printf("start %s, play to the first frame heard:\n", c.Name);
    met = heardGoal("  as the engine says", engine) && met;
    met = heardGoal("  at the monitor", monitor) && met;
    return true;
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

// Where the process's cost goes: the median of each thread over the runs.
void printThreadMedians(const std::vector<ThreadRates>& runs) {
    std::map<QByteArray, std::pair<std::vector<double>, std::vector<double>>> byThread;
    for (const ThreadRates& run : runs) {
        for (const auto& [name, rate] : run) {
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
    double OutputMsPerSecond = 0.0; // of the CPU, the sound client's thread that feeds the device
    ThreadRates Threads;
};

// One long play from a suspended sink to its end, with no recorder in the process.
std::optional<PlayCost> enginePlays(cPlayers& players, const HDItemPtr& item) {
    if (!PrivateSoundServer::WaitUntilSuspended())
        return std::nullopt;
    IPlayer& player = *players.Player(1);
    const double cpuBefore = BenchSupport::threadCpuSeconds(ownPid());
    const double outputBefore = BenchSupport::threadCpuSeconds(ownPid(), "AudioOutput");
    const qint64 wakesBefore = BenchSupport::threadWakes(ownPid(), {});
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
    const ThreadRates threads =
        threadRates(threadsBefore, BenchSupport::threadCostsByName(ownPid()), kPlaySeconds);
    const auto perSecond = [](double before, double after) {
        return (after - before) * 1000.0 / kPlaySeconds;
    };
    return PlayCost{
        perSecond(cpuBefore, BenchSupport::threadCpuSeconds(ownPid())),
        double(BenchSupport::threadWakes(ownPid(), {}) - wakesBefore) / kPlaySeconds,
        perSecond(outputBefore, BenchSupport::threadCpuSeconds(ownPid(), "AudioOutput")), threads};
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
    return PlayCost{fields[1].toDouble(), fields[3].toDouble()};
}

// Percent of a core that the process takes with the device open and nothing playing.
std::optional<double> idlePercent() {
    if (!PrivateSoundServer::WaitUntilSuspended())
        return std::nullopt;
    const double before = BenchSupport::threadCpuSeconds(ownPid());
    pass(int(kIdleSeconds * 1000));
    return (BenchSupport::threadCpuSeconds(ownPid()) - before) * 100.0 / kIdleSeconds;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    PrivateSoundServer server;
    if (!server.IsRunning() || QMediaDevices::audioOutputs().isEmpty())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    TemporaryCartStore carts;
    if (!HeardPlays::AddCarts(carts) || !carts.AddCart("0010", kPlaySeconds))
        return BenchSupport::cannotMeasure("the carts cannot be written");
    cPlayers players(2, cAudioEngine::OutputMode::Device);
    if (players.Engine()->IsSilent())
        return BenchSupport::cannotMeasure("the engine chose the silent output");
    std::printf("sound device: private PulseAudio, null sink suspended whenever idle; latency "
                "%d ms, requests of %d ms\n",
                cSinkOutput::kTargetLatencyUs / 1000, cSinkOutput::kRequestUs / 1000);

    bool heardMet = true;
    int notHeard = 0;
    {
        MonitorRecorder recorder;
        if (!recorder.IsRecording())
            return BenchSupport::cannotMeasure("the sink's monitor cannot be recorded");
        HeardPlays plays(players, carts, recorder);
        for (const StartCase& c : kCases) {
            if (c.Before == HeardPlays::Device::Busy && !plays.KeepBusy())
                return BenchSupport::cannotMeasure("the other player does not play");
            if (!measureCase(plays, c, heardMet, notHeard))
                return BenchSupport::cannotMeasure("a start could not be played");
        }
        players.Player(2)->CloseItem(0.0f);
        std::vector<double> dumps;
        for (int round = 0; round < kDumps; ++round) {
            QString why;
            const auto silentAfter = plays.DumpAt(1.2f + 0.05f * float(round), why);
            if (!silentAfter) {
                std::fprintf(stderr, "dump: %s\n", qPrintable(why));
                return BenchSupport::cannotMeasure("a break could not be dumped");
            }
            dumps.push_back(ms(*silentAfter));
        }
        std::printf("dump while a break plays:\n");
        heardMet = heardGoal("  dump to silence at the monitor", dumps) && heardMet;
    }
    std::printf("starts that did not begin or were not heard: %d of %d\n", notHeard,
                int(std::size(kCases)) * kStartsPerCase);

    std::vector<double> engineCpu, engineWakes, outputCpu, bareCpu, bareWakes;
    std::vector<ThreadRates> engineThreads;
    const HDItemPtr long10s = carts.Store().GetItem("0010");
    for (int run = 0; run < kRuns; ++run) {
        const auto engine = enginePlays(players, long10s);
        const auto bare = bareClientPlays(long10s->FileName());
        if (!engine || !bare)
            return BenchSupport::cannotMeasure("a long play did not end");
        engineCpu.push_back(engine->CpuMsPerSecond);
        engineWakes.push_back(engine->WakesPerSecond);
        outputCpu.push_back(engine->OutputMsPerSecond);
        engineThreads.push_back(engine->Threads);
        bareCpu.push_back(bare->CpuMsPerSecond);
        bareWakes.push_back(bare->WakesPerSecond);
    }
    const auto cpu =
        printSpread("one player to the device, CPU of all threads", engineCpu, "ms per s of audio");
    printSpread("  of which the thread that feeds the device", outputCpu, "ms per s of audio");
    const auto wakes = printSpread("  wake-ups of all threads", engineWakes, "per s");
    printThreadMedians(engineThreads);
    const auto bare = printSpread("bare client at the engine's latency and requests, CPU", bareCpu,
                                  "ms per s of audio");
    const auto bareWake = printSpread("  its wake-ups", bareWakes, "per s");

    std::vector<double> idle;
    for (int run = 0; run < kRuns; ++run) {
        const auto percent = idlePercent();
        if (!percent)
            return BenchSupport::cannotMeasure("the sink did not suspend");
        idle.push_back(*percent);
    }
    const auto idleSpread = printSpread("idle with the device open", idle, "% of a core");
    players.Close();

    bool all = BenchSupport::goal(heardMet && notHeard == 0,
                                  "heard: median <= 10 ms, max <= 20 ms in every case, every "
                                  "start heard");
    all = BenchSupport::goal(cpu.Median <= kGoalTimesBare * bare.Median &&
                                 wakes.Median <= kGoalTimesBare * bareWake.Median,
                             "CPU and wake-ups <= 1.2 x the bare client's") &&
          all;
    all = BenchSupport::goal(idleSpread.Max < kIdleGoalPercent, "idle < 0.2 % in every run") && all;
    return all ? 0 : 2;
}
