#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "IItemList.h"
#include "PlayerCodes.h"
#include "cCartStore.h"
#include "cPlayers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using BenchSupport::cpuSeconds;
using BenchSupport::peakMemoryKb;
using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr int kPlayers = 4;
constexpr int kItems = 6;
constexpr double kItemSeconds = 30.0;
constexpr float kRatio = 0.95f;
constexpr int kRate = 44100; // unlike the output's, so that every item is also resampled

// Programme-like material: a few tones with some noise, so that the stretcher has work to do.
bool writeItem(const QString& path, int seed) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const auto frames = static_cast<sf_count_t>(kItemSeconds * kRate);
    std::vector<float> block(2 * 4096);
    for (sf_count_t done = 0; done < frames;) {
        const sf_count_t step = std::min<sf_count_t>(4096, frames - done);
        for (sf_count_t i = 0; i < step; ++i) {
            const double t = double(done + i) / kRate;
            const float tone = float(0.2 * std::sin(2 * M_PI * (220.0 + 40 * seed) * t) +
                                     0.1 * std::sin(2 * M_PI * 1330.0 * t));
            block[size_t(2 * i)] = tone + noise(random);
            block[size_t(2 * i + 1)] = tone + noise(random);
        }
        sf_writef_float(file, block.data(), step);
        done += step;
    }
    sf_close(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    DataRoot::setRoot(root.path());
    const QString folder = root.path() + QStringLiteral("/Carts");
    QDir().mkpath(folder);
    cCartStore store(folder);
    for (int i = 1; i <= kItems; ++i) {
        CartRecord record;
        record.Reference = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        record.File = folder + QStringLiteral("/") + record.Reference + QStringLiteral(".wav");
        record.Title = QStringLiteral("Advert %1").arg(i);
        if (!writeItem(record.File, i) || !store.AddCart(record)) {
            std::fprintf(stderr, "cannot write the items\n");
            return 1;
        }
    }

    cPlayers players(kPlayers, cAudioEngine::OutputMode::Silent);
    const double cueStart = cpuSeconds();
    for (int p = 1; p <= kPlayers; ++p) {
        ItemListPtr list = IItemList::Create();
        for (int i = 1; i <= kItems; ++i) {
            // The item's own ratio is what the player uses (1.0 unless set), so it is set here.
            HDItemPtr item = store.GetItem(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
            item->SetTimeStretchRatio(kRatio);
            list->Add(item, 1, 0, QString(), 0);
        }
        IPlayer* player = players.Player(p);
        player->ListAddList(*list);
        player->ItemList()->CueItems(100);
    }
    const auto allReady = [&] {
        for (int p = 1; p <= kPlayers; ++p) {
            if (!players.Engine()->Stream(p)->IsReady())
                return false;
        }
        return true;
    };
    if (!waitFor(allReady, 10000)) {
        std::fprintf(stderr, "players not ready\n");
        return 1;
    }

    // One handler starts all four, as a break start does.
    const qint64 playNs = steadyNs();
    for (int p = 1; p <= kPlayers; ++p)
        players.Player(p)->Play(nullptr, true);
    const auto allStarted = [&] {
        for (int p = 1; p <= kPlayers; ++p) {
            if (players.Engine()->Stream(p)->StartedAtNs() == 0)
                return false;
        }
        return true;
    };
    if (!waitFor(allStarted, 5000)) {
        std::fprintf(stderr, "players did not start\n");
        return 1;
    }
    qint64 firstFrame = LLONG_MAX, lastFrame = 0, firstNs = LLONG_MAX, lastNs = 0;
    for (int p = 1; p <= kPlayers; ++p) {
        const cPlayerStream* stream = players.Engine()->Stream(p);
        std::printf("player %d: Play to first sample %.3f ms (output frame %lld)\n", p,
                    double(stream->StartedAtNs() - playNs) / 1e6,
                    static_cast<long long>(stream->StartedAtOutputFrame()));
        firstFrame = std::min(firstFrame, stream->StartedAtOutputFrame());
        lastFrame = std::max(lastFrame, stream->StartedAtOutputFrame());
        firstNs = std::min(firstNs, stream->StartedAtNs());
        lastNs = std::max(lastNs, stream->StartedAtNs());
    }
    std::printf("skew between players: %lld output frames (%.3f ms of audio), %.3f ms of clock\n",
                static_cast<long long>(lastFrame - firstFrame),
                double(lastFrame - firstFrame) * 1000.0 / cAudioEngine::kSampleRate,
                double(lastNs - firstNs) / 1e6);

    // The rest of the break as fast as the engine can make it: the clock moves on only once
    // every player has caught up with it.
    Clock::setManual(QDateTime::currentDateTime());
    const auto wallStart = std::chrono::steady_clock::now();
    const auto allEmpty = [&] {
        for (int p = 1; p <= kPlayers; ++p) {
            if (players.Player(p)->Status() != PlayerCodes::kStatusEmpty)
                return false;
        }
        return true;
    };
    double clockSeconds = 0.0;
    while (!allEmpty() && clockSeconds < kItems * kItemSeconds * 2) {
        Clock::advance(100);
        clockSeconds += 0.1;
        // What the streams raised reaches the players queued: deliver it, or the last "empty"
        // is never heard.
        QCoreApplication::sendPostedEvents();
        const auto caughtUp = [&] {
            for (int p = 1; p <= kPlayers; ++p) {
                const IPlayer* player = players.Player(p);
                if (player->Status() != PlayerCodes::kStatusEmpty &&
                    player->SecondsRemaining() > 0.0f &&
                    players.Engine()->Position(p) + 0.1 < clockSeconds)
                    return false;
            }
            return true;
        };
        waitFor(caughtUp, 5000);
    }
    waitFor(allEmpty, 5000);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = cpuSeconds() - cueStart;
    const double breakSeconds = kItems * kItemSeconds * kRatio;
    std::printf("break of %d x %.0f s at ratio %.2f: %.1f s per player, %d players, "
                "played in %.2f s of wall time\n",
                kItems, kItemSeconds, double(kRatio), breakSeconds, kPlayers, wall);
    if (const auto entry = players.Player(1)->LastPlayLogEntry())
        std::printf("player 1 played %.2f s (stretched: %s)\n", double(entry->SecondsPlayed()),
                    std::abs(entry->SecondsPlayed() - breakSeconds) < 0.5 ? "yes" : "NO");
    std::printf("CPU time per second of audio: %.2f ms per player, %.2f ms for all %d players\n",
                cpu * 1000.0 / (breakSeconds * kPlayers), cpu * 1000.0 / breakSeconds, kPlayers);
    std::printf("peak memory (resident): %.1f MB\n", double(peakMemoryKb()) / 1024.0);
    return allEmpty() ? 0 : 1;
}
