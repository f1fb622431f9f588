// What a listener at the sound device hears, recorded at the monitor of a private sound
// server's sink: a start is heard at once whether the device was idle or busy, a dump is
// silent at once, and a play is over when its player says so.
#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "Clock.h"
#include "IItemList.h"
#include "MonitorRecorder.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayerStream.h"
#include "cPlayers.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace PlayerCodes;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr int kStarts = 20;
constexpr int kDumps = 5;
constexpr double kItemSeconds = 0.15;
constexpr qint64 kItemNs = qint64(kItemSeconds * 1e9);
// The monitor's grain: a block of the sink. Where a sound starts it may miss the sink's first
// block after it resumed, or see late what the sink took back to play a start at once, so a
// sound is timed by its end, which the sink plays as it comes.
constexpr qint64 kSinkBlockNs = 25 * kMs;
// Heard at once, in the middle of the starts: not behind the device's queue (150 ms).
constexpr qint64 kHeardMedianNs = 20 * kMs;
constexpr qint64 kDumpSilentMedianNs = 20 * kMs;
// A machine busy enough to leave the device dry now and then stretches a play out; a start
// mixed behind the queue, or an end reported early, would be out in every round.
constexpr int kMistimedAtMost = 2;

qint64 ms(qint64 ns) {
    return ns / kMs;
}

qint64 median(std::vector<qint64> values) {
    if (values.empty())
        return std::numeric_limits<qint64>::max();
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string list(const std::vector<qint64>& values) {
    QStringList texts;
    for (const qint64 ns : values)
        texts << QString::number(ms(ns));
    return texts.join(' ').toStdString();
}

// One private sound server for the suite, started before anything else runs a thread, and a
// recorder on its sink's monitor for each test.
class SinkOutputHeardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_server = std::make_unique<PrivateSoundServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }
    void SetUp() override {
        if (!s_server->IsRunning() || QMediaDevices::audioOutputs().isEmpty())
            GTEST_SKIP() << "no private sound server can run here";
        m_recorder = std::make_unique<MonitorRecorder>();
        ASSERT_TRUE(m_recorder->IsRecording());
        ASSERT_TRUE(m_carts.AddCart("0001", kItemSeconds));
        ASSERT_TRUE(m_carts.AddCart("0002", 1.0));
        ASSERT_TRUE(m_carts.AddCart("0003", 30.0));
        m_players = std::make_unique<cPlayers>(2, cAudioEngine::OutputMode::Device);
        ASSERT_FALSE(m_players->Engine()->IsSilent());
        QObject::connect(m_players.get(), &IPlayers::PlayerEvent, m_players.get(),
                         [this](int player, int code, const QString&, float, float, const QString&,
                                const QString&) {
                             if (player == 1 && code == kEventEmpty)
                                 m_emptyNs = Clock::steadyNs();
                         });
    }
    void TearDown() override {
        if (m_players)
            m_players->Close();
    }

    // The monitor has recorded what played up to ns (the sink runs a while after a play).
    bool RecordedUntil(qint64 ns) const {
        return WaitUntil([&] { return m_recorder->RecordedUntilNs() >= ns; }, 5000);
    }

    static inline std::unique_ptr<PrivateSoundServer> s_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
    TemporaryCartStore m_carts;
    std::unique_ptr<cPlayers> m_players;
    qint64 m_emptyNs = 0; // when player 1 last said it was empty
};

enum class Device { Suspended, AfterAGap, Busy };

struct StartCase {
    const char* Name;
    Device Before;
    qint64 GapMs; // after the end of the last play
};

class SinkOutputStartTest : public SinkOutputHeardTest,
                            public testing::WithParamInterface<StartCase> {};

// Each start is heard, within a few milliseconds in the middle of them and as the engine says it
// is, and each play is silent once its player has reported it empty.
TEST_P(SinkOutputStartTest, EveryStartIsHeardAtOnceAndEndsWhenItsPlayerSaysSo) {
    const StartCase& c = GetParam();
    IPlayer& player = *m_players->Player(1);
    const cPlayerStream& stream = *m_players->Engine()->Stream(1);
    if (c.Before == Device::Busy) {
        // Another player plays all along, too quietly for the recorder to count it.
        IPlayer& other = *m_players->Player(2);
        other.SetVolume(5);
        ASSERT_TRUE(other.Play(m_carts.Store().GetItem("0003"), false));
        ASSERT_TRUE(WaitUntil([&] { return other.Position() > 0.5f; }, 5000));
    }
    QStringList unheard;
    QStringList mistimed;
    std::vector<qint64> heardAfter; // the play command to the first frame heard
    for (int round = 0; round <= kStarts; ++round) {
        player.Cue(m_carts.Store().GetItem("0001"), false);
        ASSERT_TRUE(WaitUntil([&] { return stream.IsReady(); }, 10000)) << "round " << round;
        if (c.Before == Device::Suspended)
            ASSERT_TRUE(PrivateSoundServer::WaitUntilSuspended()) << "round " << round;
        if (c.Before == Device::AfterAGap) {
            WaitUntil([&] { return Clock::steadyNs() >= m_emptyNs + c.GapMs * kMs; }, 5000);
        }
        const qint64 playNs = Clock::steadyNs();
        ASSERT_TRUE(player.Play(nullptr, false));
        // The engine's time of the first frame goes with the stream once the play has ended.
        qint64 startedNs = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                startedNs = std::max(startedNs, stream.StartedAtDeviceNs());
                return player.Status() == kStatusEmpty;
            },
            5000))
            << "round " << round << " never ended";
        const qint64 emptyNs = m_emptyNs;
        ASSERT_TRUE(RecordedUntil(emptyNs + 50 * kMs)) << "round " << round;
        // Round 0 only brings the device to where each later round finds it.
        if (round == 0)
            continue;
        // The sound of this play, told by its end: a sink that resumes for it does not pass
        // its first block to the monitor.
        const auto sounds = m_recorder->SoundsBetween(playNs, emptyNs + 50 * kMs);
        const QString prefix = QStringLiteral("round %1: ").arg(round);
        if (sounds.empty() || sounds.back().EndNs - sounds.front().StartNs < kItemNs / 2) {
            unheard << prefix + QStringLiteral("not heard");
            continue;
        }
        const qint64 endNs = sounds.back().EndNs;
        const qint64 heardNs = endNs - kItemNs;
        heardAfter.push_back(heardNs - playNs);
        if (std::abs(startedNs - heardNs) > kSinkBlockNs)
            mistimed << prefix + QStringLiteral("heard at %1 ms, the engine says %2 ms")
                                     .arg(ms(heardNs - playNs))
                                     .arg(ms(startedNs - playNs));
        if (endNs > emptyNs + kSinkBlockNs)
            mistimed << prefix + QStringLiteral("still heard %1 ms after it was reported empty")
                                     .arg(ms(endNs - emptyNs));
    }
    EXPECT_TRUE(unheard.isEmpty()) << unheard.join('\n').toStdString();
    EXPECT_LE(mistimed.size(), kMistimedAtMost) << mistimed.join('\n').toStdString();
    EXPECT_LE(median(heardAfter), kHeardMedianNs)
        << "ms heard after the play: " << list(heardAfter);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceIdleOrBusy, SinkOutputStartTest,
    testing::Values(StartCase{"Suspended", Device::Suspended, 0},
                    StartCase{"OneSecondAfterThePlayBefore", Device::AfterAGap, 1000},
                    StartCase{"QuarterSecondAfterThePlayBefore", Device::AfterAGap, 250},
                    StartCase{"TenthOfASecondAfterThePlayBefore", Device::AfterAGap, 100},
                    StartCase{"WhileAnotherPlayerPlays", Device::Busy, 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

// A break dumped while it plays is silent at the device within a few milliseconds, not after
// the audio the device had queued.
TEST_F(SinkOutputHeardTest, ADumpWhileABreakPlaysIsSilentAtOnce) {
    IPlayer& player = *m_players->Player(1);
    std::vector<qint64> silentAfter; // the dump to the end of the sound
    for (int round = 0; round < kDumps; ++round) {
        ItemListPtr list = IItemList::Create();
        list->Add(m_carts.Store().GetItem("0002"), 1, 0, QStringLiteral("SCH1"), 0);
        list->Add(m_carts.Store().GetItem("0002"), 1, 0, QStringLiteral("SCH2"), 1);
        ASSERT_TRUE(player.ListAddList(*list));
        ASSERT_TRUE(player.ItemList()->CueItems(100));
        ASSERT_TRUE(player.Play(nullptr, true));
        // Into the second item, at a different point each time.
        ASSERT_TRUE(WaitUntil([&] { return player.Position() >= 1.2f + 0.07f * round; }, 5000));
        const qint64 dumpNs = Clock::steadyNs();
        ASSERT_TRUE(player.CloseItem(0.0f));
        // The device goes on a little after the dump, with silence, before it is left idle.
        ASSERT_TRUE(RecordedUntil(dumpNs + 80 * kMs)) << "round " << round;
        const auto sounds = m_recorder->SoundsBetween(dumpNs - 50 * kMs, dumpNs + 80 * kMs);
        ASSERT_FALSE(sounds.empty()) << "round " << round << ": the break was not heard";
        ASSERT_LT(sounds.front().StartNs, dumpNs) << "round " << round;
        silentAfter.push_back(sounds.back().EndNs - dumpNs);
    }
    EXPECT_LE(median(silentAfter), kDumpSilentMedianNs)
        << "ms heard after the dump: " << list(silentAfter);
    EXPECT_LE(*std::max_element(silentAfter.begin(), silentAfter.end()),
              kDumpSilentMedianNs + kSinkBlockNs)
        << "ms heard after the dump: " << list(silentAfter);
}

// The user-interface thread is held while the second item of a break starts on the device: the
// as-run record of that item still takes the time its first frame was heard.
TEST_F(SinkOutputHeardTest, AnAsRunRecordTakesTheTimeItsItemWasHeardWhileThisThreadWasHeld) {
    ASSERT_TRUE(m_carts.AddSilentCart("0004", 0.4));
    IPlayer& player = *m_players->Player(1);
    ItemListPtr list = IItemList::Create();
    list->Add(m_carts.Store().GetItem("0004"), 1, 0, QStringLiteral("SCH1"), 0);
    list->Add(m_carts.Store().GetItem("0001"), 1, 0, QStringLiteral("SCH2"), 1);
    ASSERT_TRUE(player.ListAddList(*list));
    ASSERT_TRUE(player.ItemList()->CueItems(100));
    const qint64 playNs = Clock::steadyNs();
    ASSERT_TRUE(player.Play(nullptr, true));
    ASSERT_TRUE(WaitUntil([&] { return player.ItemList()->ListIndex() == 1; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 5000));
    // The break ended long before this thread heard of it.
    ASSERT_TRUE(RecordedUntil(playNs + qint64(0.4 * 1e9) + kItemNs + 50 * kMs));

    const qint64 heardNs = m_recorder->FirstSoundAfter(playNs);
    ASSERT_NE(heardNs, 0);
    const PlayLogEntryPtr second = player.ItemList()->PreviousListItemPlayLog();
    ASSERT_TRUE(second);
    EXPECT_LE(std::abs(Clock::atSteady(heardNs).msecsTo(second->StartDateTime().toDateTime())),
              ms(kSinkBlockNs));
}

} // namespace
