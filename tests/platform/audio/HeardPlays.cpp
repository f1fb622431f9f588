#include "HeardPlays.h"

#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "Clock.h"
#include "IItemList.h"
#include "MonitorRecorder.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "SinkControl.h"
#include "cPlayerStream.h"
#include "cPlayers.h"

#include <algorithm>

using namespace PlayerCodes;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kItemNs = qint64(HeardPlays::kItemSeconds * 1e9);
constexpr int kWaitMs = 5000;
// The sink goes on this long at least after a play, with silence, before it is left idle.
constexpr qint64 kRecordedAfterNs = 50 * kMs;
// A dump is heard until this long after it: the sink is silent well before it is left idle.
constexpr qint64 kDumpHeardNs = 80 * kMs;

} // namespace

bool HeardPlays::AddCarts(TemporaryCartStore& carts) {
    return carts.AddCart("0001", kItemSeconds) && carts.AddCart("0002", 1.0) &&
           carts.AddCart("0003", 60.0);
}

HeardPlays::HeardPlays(cPlayers& players, TemporaryCartStore& carts, MonitorRecorder& recorder)
    : m_players(players), m_carts(carts), m_recorder(recorder) {
    m_emptied = QObject::connect(
        &players, &IPlayers::PlayerEvent, &players,
        [this](int player, int code, const QString&, float, float, const QString&, const QString&) {
            if (player == 1 && code == kEventEmpty)
                m_emptyNs = Clock::steadyNs();
        });
}

HeardPlays::~HeardPlays() {
    QObject::disconnect(m_emptied);
}

bool HeardPlays::recordedUntil(qint64 ns) const {
    return WaitUntil([&] { return m_recorder.RecordedUntilNs() >= ns; }, kWaitMs);
}

bool HeardPlays::KeepBusy() {
    IPlayer& other = *m_players.Player(2);
    other.SetVolume(5);
    return other.Play(m_carts.Store().GetItem("0003"), false) &&
           WaitUntil([&] { return other.Position() > 0.5f; }, kWaitMs);
}

std::optional<HeardPlays::Start> HeardPlays::PlayOnce(Device before, qint64 gapMs, QString& why) {
    IPlayer& player = *m_players.Player(1);
    const cPlayerStream& stream = *m_players.Engine()->Stream(1);
    player.Cue(m_carts.Store().GetItem("0001"), false);
    if (!WaitUntil([&] { return stream.IsReady(); }, kWaitMs)) {
        why = QStringLiteral("the cue never got ready");
        return std::nullopt;
    }
    if (before == Device::Suspended && !PrivateSoundServer::WaitUntilSuspended()) {
        why = QStringLiteral("the sink did not suspend");
        return std::nullopt;
    }
    if (before == Device::AfterAGap)
        WaitUntil([&] { return Clock::steadyNs() >= m_emptyNs + gapMs * kMs; }, kWaitMs);
    Start start;
    start.PlayNs = Clock::steadyNs();
    player.Play(nullptr, false);
    // The engine's time of the first frame goes with the stream once the play has ended.
    const bool ended = WaitUntil(
        [&] {
            start.EngineNs = std::max(start.EngineNs, stream.StartedAtDeviceNs());
            return player.Status() == kStatusEmpty;
        },
        kWaitMs);
    if (!ended) {
        why = QStringLiteral("the play never ended");
        return std::nullopt;
    }
    // This thread may hear of the end late on a busy machine, after the sink has stopped: then
    // the recording holds all it played once the recorder has taken what the server sent.
    if (!WaitUntil(
            [&] {
                return m_recorder.RecordedUntilNs() >= m_emptyNs + kRecordedAfterNs ||
                       SinkControl::State() != QLatin1String("RUNNING");
            },
            kWaitMs) ||
        !m_recorder.CatchUp()) {
        why = QStringLiteral("the monitor stopped hearing the sink");
        return std::nullopt;
    }
    start.EmptyNs = m_emptyNs;
    start.Heard =
        HeardSound::Find(m_recorder, start.PlayNs, start.EmptyNs + kRecordedAfterNs, kItemNs);
    return start;
}

std::optional<qint64> HeardPlays::DumpAt(float position, QString& why) {
    IPlayer& player = *m_players.Player(1);
    ItemListPtr list = IItemList::Create();
    list->Add(m_carts.Store().GetItem("0002"), 1, 0, QStringLiteral("SCH1"), 0);
    list->Add(m_carts.Store().GetItem("0002"), 1, 0, QStringLiteral("SCH2"), 1);
    if (!player.ListAddList(*list) || !player.ItemList()->CueItems(100)) {
        why = QStringLiteral("the break could not be cued");
        return std::nullopt;
    }
    const qint64 playNs = Clock::steadyNs();
    if (!player.Play(nullptr, true) ||
        !WaitUntil([&] { return player.Position() >= position; }, kWaitMs)) {
        why = QStringLiteral("the break did not play");
        return std::nullopt;
    }
    // Dumped as soon as the player has played that far: the break is still some way from its
    // end, so any silence heard before the dump is a drop-out, not the break's own end.
    const qint64 dumpNs = Clock::steadyNs();
    player.CloseItem(0.0f);
    // The sink goes on a little after the dump, with silence, before it is left idle.
    if (!recordedUntil(dumpNs + kDumpHeardNs)) {
        why = QStringLiteral("the sink stopped at the dump");
        return std::nullopt;
    }
    // A break never heard was silent from its play on.
    const auto sounds = m_recorder.SoundsBetween(playNs, dumpNs + kDumpHeardNs);
    return (sounds.empty() ? playNs : sounds.back().EndNs) - dumpNs;
}
