// The sound device as a station meets it, through a private PulseAudio server whose null sink
// suspends as soon as nothing plays:
// - starts from idle: every play waits until the sink has suspended, then the time from the play
//   command to its first sample mixed into the device's stream, and whether the device goes on
//   to take the audio (the start began);
// - one player to the device: the CPU of every thread of the process per second of audio and
//   the wake-ups of the engine's threads, beside a bare client of the sound server doing the
//   same work (bare_sound_client) at a 10 ms period, the reference of the goal, and at the
//   engine's own latency and request size;
// - idle with the device open.
// Prints min, median and max of several runs; exits 2 when a goal is missed, 1 when it cannot
// measure.
#include "AudioTestFiles.h"
#include "BenchSupport.h"
#include "DataRoot.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayerStream.h"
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
#include <optional>
#include <vector>

using BenchSupport::printSpread;
using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kRuns = 5;
constexpr int kStartsPerRun = 20;
constexpr double kPlaySeconds = 10.0;
constexpr double kIdleSeconds = 5.0;
// The first write holds what the device queues; a player gets past it only once the device
// plays.
constexpr float kBeganSeconds = 0.2f;

constexpr double kStartMedianGoalMs = 10.0;
constexpr double kStartMaxGoalMs = 30.0;
constexpr double kCpuGoalTimesBare = 1.5;
// The bare reference: requests every 10 ms, with as much again queued on either side.
constexpr int kBareLatencyUs = 40000;
constexpr int kBareRequestUs = 10000;
constexpr double kWakesGoalPerSecond = 25.0;
constexpr double kIdleGoalPercent = 0.2;

qint64 ownPid() {
    return QCoreApplication::applicationPid();
}

// Runs the event loop for a while without waking it on its own.
void pass(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PlayCost {
    double CpuMsPerSecond = 0.0;
    double WakesPerSecond = 0.0;
    double OutputMsPerSecond = 0.0; // of the CPU, the sound client's thread that feeds the device
};

class Bench {
public:
    Bench(cPlayers& players, TemporaryCartStore& carts)
        : m_player(*players.Player(1)), m_stream(*players.Engine()->Stream(1)), m_carts(carts) {}

    // Plays from a suspended sink; the times to the first sample, and how many did not begin.
    bool Starts(std::vector<double>& times, int& notBegun) {
        for (int start = 0; start < kStartsPerRun; ++start) {
            m_player.Cue(m_carts.Store().GetItem("0001"), false);
            if (!waitFor([&] { return m_stream.IsReady(); }, 10000) ||
                !PrivateSoundServer::WaitUntilSuspended())
                return false;
            const qint64 playNs = steadyNs();
            m_player.Play(nullptr, false);
            if (waitFor([&] { return m_stream.StartedAtNs() != 0; }, 5000))
                times.push_back(double(m_stream.StartedAtNs() - playNs) / 1e6);
            if (!waitFor([&] { return m_player.Position() >= kBeganSeconds; }, 5000))
                ++notBegun;
            m_player.CloseItem(0.0f);
        }
        return true;
    }

    // One long play from a suspended sink to its end.
    std::optional<PlayCost> Play() {
        if (!PrivateSoundServer::WaitUntilSuspended())
            return std::nullopt;
        const double cpuBefore = BenchSupport::threadCpuSeconds(ownPid());
        const double outputBefore = BenchSupport::threadCpuSeconds(ownPid(), "AudioOutput");
        const qint64 wakesBefore = BenchSupport::threadWakes(ownPid(), "Audio");
        m_player.Play(m_carts.Store().GetItem("0002"), false);
        pass(int(kPlaySeconds * 1000) - 500);
        if (!waitFor([&] { return m_player.Status() == PlayerCodes::kStatusEmpty; }, 10000))
            return std::nullopt;
        const auto perSecond = [](double before, double after) {
            return (after - before) * 1000.0 / kPlaySeconds;
        };
        return PlayCost{
            perSecond(cpuBefore, BenchSupport::threadCpuSeconds(ownPid())),
            double(BenchSupport::threadWakes(ownPid(), "Audio") - wakesBefore) / kPlaySeconds,
            perSecond(outputBefore, BenchSupport::threadCpuSeconds(ownPid(), "AudioOutput"))};
    }

    // Percent of a core that the process takes with the device open and nothing playing.
    std::optional<double> Idle() {
        if (!PrivateSoundServer::WaitUntilSuspended())
            return std::nullopt;
        const double before = BenchSupport::threadCpuSeconds(ownPid());
        pass(int(kIdleSeconds * 1000));
        return (BenchSupport::threadCpuSeconds(ownPid()) - before) * 100.0 / kIdleSeconds;
    }

private:
    IPlayer& m_player;
    const cPlayerStream& m_stream;
    TemporaryCartStore& m_carts;
};

std::optional<PlayCost> bareClientPlays(const QString& file, int latencyUs, int requestUs) {
    QProcess bare;
    bare.start(QStringLiteral(BARE_SOUND_CLIENT),
               {file, QString::number(latencyUs), QString::number(requestUs)});
    if (!bare.waitForFinished(int(kPlaySeconds * 1000) + 30000) || bare.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = bare.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    return PlayCost{fields[1].toDouble(), fields[3].toDouble()};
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
    if (!carts.AddCart("0001", 1.0) || !carts.AddCart("0002", kPlaySeconds))
        return BenchSupport::cannotMeasure("the carts cannot be written");
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    if (players.Engine()->IsSilent())
        return BenchSupport::cannotMeasure("the engine chose the silent output");
    Bench bench(players, carts);
    std::printf("sound device: private PulseAudio, null sink suspended whenever idle; latency "
                "%d ms, requests of %d ms\n",
                cSinkOutput::kTargetLatencyUs / 1000, cSinkOutput::kRequestUs / 1000);

    std::vector<double> startMs, runMedians;
    int notBegun = 0;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<double> times;
        if (!bench.Starts(times, notBegun))
            return BenchSupport::cannotMeasure(
                "the sink did not suspend, or a cue never got ready");
        runMedians.push_back(BenchSupport::spreadOf(times).Median);
        startMs.insert(startMs.end(), times.begin(), times.end());
    }
    printSpread("play to first sample from idle, median of each run", runMedians, "ms");
    const auto starts = printSpread("play to first sample from idle, every start", startMs, "ms");
    std::printf("starts that did not begin: %d of %d\n", notBegun, kRuns * kStartsPerRun);

    std::vector<double> engineCpu, engineWakes, outputCpu, bareCpu, bareWakes, alikeCpu, alikeWakes;
    const QString bareFile = carts.Store().GetItem("0002")->FileName();
    for (int run = 0; run < kRuns; ++run) {
        const auto engine = bench.Play();
        const auto bare = bareClientPlays(bareFile, kBareLatencyUs, kBareRequestUs);
        const auto alike =
            bareClientPlays(bareFile, cSinkOutput::kTargetLatencyUs, cSinkOutput::kRequestUs);
        if (!engine || !bare || !alike)
            return BenchSupport::cannotMeasure("a long play did not end");
        engineCpu.push_back(engine->CpuMsPerSecond);
        engineWakes.push_back(engine->WakesPerSecond);
        outputCpu.push_back(engine->OutputMsPerSecond);
        bareCpu.push_back(bare->CpuMsPerSecond);
        bareWakes.push_back(bare->WakesPerSecond);
        alikeCpu.push_back(alike->CpuMsPerSecond);
        alikeWakes.push_back(alike->WakesPerSecond);
    }
    const auto cpu =
        printSpread("one player to the device, CPU of all threads", engineCpu, "ms per s of audio");
    printSpread("  of which the thread that feeds the device", outputCpu, "ms per s of audio");
    const auto wakes = printSpread("  engine threads' wake-ups", engineWakes, "per s");
    const auto bare =
        printSpread("bare client at a 10 ms period, CPU", bareCpu, "ms per s of audio");
    printSpread("  its wake-ups", bareWakes, "per s");
    printSpread("bare client at the engine's latency and requests, CPU", alikeCpu,
                "ms per s of audio");
    printSpread("  its wake-ups", alikeWakes, "per s");

    std::vector<double> idle;
    for (int run = 0; run < kRuns; ++run) {
        const auto percent = bench.Idle();
        if (!percent)
            return BenchSupport::cannotMeasure("the sink did not suspend");
        idle.push_back(*percent);
    }
    const auto idleSpread = printSpread("idle with the device open", idle, "% of a core");
    players.Close();

    bool all = BenchSupport::goal(
        starts.Median <= kStartMedianGoalMs && starts.Max <= kStartMaxGoalMs && notBegun == 0,
        "start from idle <= 10 ms median, <= 30 ms max, every start begins");
    all = BenchSupport::goal(cpu.Median <= kCpuGoalTimesBare * bare.Median &&
                                 wakes.Median <= kWakesGoalPerSecond,
                             "CPU <= 1.5 x bare, <= 25 wake-ups/s") &&
          all;
    all = BenchSupport::goal(idleSpread.Max < kIdleGoalPercent, "idle < 0.2 % in every run") && all;
    return all ? 0 : 2;
}
