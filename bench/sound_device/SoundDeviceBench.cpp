#include "AudioTestFiles.h"
#include "BenchSupport.h"
#include "DataRoot.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayerStream.h"
#include "cPlayers.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using BenchSupport::cpuSeconds;
using BenchSupport::peakMemoryKb;
using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kStarts = 100;
constexpr double kPlaySeconds = 20.0;
constexpr double kIdleSeconds = 5.0;

// CPU seconds of this process's threads whose names start with prefix (the engine's threads are
// named Audio…).
double threadCpuSeconds(const QByteArray& prefix) {
    return BenchSupport::threadCpuSeconds(QCoreApplication::applicationPid(), prefix);
}

qint64 outputWakes() {
    return BenchSupport::threadWakes(QCoreApplication::applicationPid(), "AudioOutput");
}

// Runs the event loop for a while without waking it on its own.
void pass(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Spread {
    double median = 0.0, p90 = 0.0, largest = 0.0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values[values.size() / 2], values[values.size() * 9 / 10], values.back()};
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    PrivateSoundServer server;
    if (!server.IsRunning() || QMediaDevices::audioOutputs().isEmpty()) {
        std::printf("skipped: no private PulseAudio server can run here\n");
        return 0;
    }
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    TemporaryCartStore carts;
    if (!carts.AddCart("0001", 1.0) || !carts.AddCart("0002", kPlaySeconds)) {
        std::fprintf(stderr, "cannot write the carts\n");
        return 1;
    }
    cPlayers players(2, cAudioEngine::OutputMode::Device);
    if (players.Engine()->IsSilent()) {
        std::fprintf(stderr, "the engine chose the silent output\n");
        return 1;
    }
    IPlayer& player = *players.Player(1);
    const cPlayerStream& stream = *players.Engine()->Stream(1);

    // Cued, then played: the time to the first mixed sample and to the device.
    std::vector<double> mixed, device;
    for (int round = 0; round < kStarts; ++round) {
        player.Cue(carts.Store().GetItem("0001"), false);
        if (!waitFor([&] { return stream.IsReady(); }, 5000)) {
            std::fprintf(stderr, "round %d: not ready\n", round);
            return 1;
        }
        const qint64 playNs = steadyNs();
        player.Play(nullptr, false);
        if (!waitFor([&] { return stream.StartedAtDeviceNs() != 0; }, 5000)) {
            std::fprintf(stderr, "round %d: did not start\n", round);
            return 1;
        }
        mixed.push_back(double(stream.StartedAtNs() - playNs) / 1e6);
        device.push_back(double(stream.StartedAtDeviceNs() - playNs) / 1e6);
        // Some play between starts, as in a break.
        waitFor([&] { return player.Position() >= 0.05f; }, 5000);
        player.CloseItem(0.0f);
        pass(20);
    }
    const Spread mixedSpread = spreadOf(mixed), deviceSpread = spreadOf(device);
    std::printf("play to first sample over %d starts (cued):\n", kStarts);
    std::printf("  mixed:     median %.2f ms, 90%% %.2f ms, largest %.2f ms\n", mixedSpread.median,
                mixedSpread.p90, mixedSpread.largest);
    std::printf("  at device: median %.2f ms, 90%% %.2f ms, largest %.2f ms\n", deviceSpread.median,
                deviceSpread.p90, deviceSpread.largest);

    // One player playing: the CPU of the engine's threads per second of audio.
    const double engineBefore = threadCpuSeconds("Audio");
    const double decodeBefore = threadCpuSeconds("AudioEngine");
    const double clientBefore = threadCpuSeconds("threaded-ml");
    const double processBefore = cpuSeconds();
    const qint64 wakesBefore = outputWakes();
    player.Play(carts.Store().GetItem("0002"), false);
    pass(int(kPlaySeconds * 1000) - 500);
    if (!waitFor([&] { return player.Status() == PlayerCodes::kStatusEmpty; }, 10000)) {
        std::fprintf(stderr, "the long play did not end\n");
        return 1;
    }
    const double engineCpu = threadCpuSeconds("Audio") - engineBefore;
    const double decodeCpu = threadCpuSeconds("AudioEngine") - decodeBefore;
    const double clientCpu = threadCpuSeconds("threaded-ml") - clientBefore;
    const double processCpu = cpuSeconds() - processBefore;
    const qint64 wakes = outputWakes() - wakesBefore;
    std::printf("one player, %.0f s to the device: engine threads %.2f ms CPU per second of "
                "audio, whole process %.2f ms\n",
                kPlaySeconds, engineCpu * 1000.0 / kPlaySeconds,
                processCpu * 1000.0 / kPlaySeconds);
    std::printf("  of which the decoding thread %.2f ms, the sound server's client thread %.2f ms "
                "(per second of audio)\n",
                decodeCpu * 1000.0 / kPlaySeconds, clientCpu * 1000.0 / kPlaySeconds);
    std::printf("  the output thread woke %.0f times a second\n", double(wakes) / kPlaySeconds);
    std::printf("peak memory (resident): %.1f MB\n", double(peakMemoryKb()) / 1024.0);

    // Nothing plays: what the open device costs.
    pass(500);
    const double idleBefore = cpuSeconds();
    const double idleEngineBefore = threadCpuSeconds("Audio");
    pass(int(kIdleSeconds * 1000));
    std::printf("idle with the device open: %.2f %% of a core (engine threads %.2f %%)\n",
                (cpuSeconds() - idleBefore) * 100.0 / kIdleSeconds,
                (threadCpuSeconds("Audio") - idleEngineBefore) * 100.0 / kIdleSeconds);
    players.Close();
    return 0;
}
