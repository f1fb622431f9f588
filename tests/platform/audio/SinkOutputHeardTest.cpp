// What a listener at the sound device hears, recorded at the monitor of a private sound
// server's sink: a start is heard whether the device was idle or busy, a dump is silent before
// the device's queue has played, a play is over when its player says so, and its as-run record
// says when it was heard.
#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "Clock.h"
#include "HeardPlays.h"
#include "IItemList.h"
#include "MonitorRecorder.h"
#include "PlayerCodes.h"
#include "SoundServerSuite.h"
#include "cPlayers.h"
#include "cSinkOutput.h"

#include <QAudioDevice>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace PlayerCodes;

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr int kStarts = 20;
constexpr int kDumps = 5;
// A block of the sink: how far the monitor may date the end of what played from where the
// engine's clock put it.
constexpr qint64 kSinkBlockNs = 25 * kMs;
// What the device keeps queued: a dump taken behind the queue would still be heard this long.
constexpr qint64 kQueueNs = qint64(cSinkOutput::kTargetLatencyUs) * 1000;

qint64 ms(qint64 ns) {
    return ns / kMs;
}

std::string list(const std::vector<qint64>& values) {
    QStringList texts;
    for (const qint64 ns : values)
        texts << QString::number(ms(ns));
    return texts.join(' ').toStdString();
}

// A private sound server with a recorder on its sink's monitor for each test.
class SinkOutputHeardTest : public SoundServerSuite {
protected:
    void SetUp() override {
        SoundServerSuite::SetUp();
        if (IsSkipped())
            return;
        m_recorder = std::make_unique<MonitorRecorder>();
        ASSERT_TRUE(m_recorder->IsRecording());
        ASSERT_TRUE(HeardPlays::AddCarts(m_carts));
        m_players = std::make_unique<cPlayers>(2, cAudioEngine::OutputMode::Device);
        ASSERT_FALSE(m_players->Engine()->IsSilent());
        m_plays = std::make_unique<HeardPlays>(*m_players, m_carts, *m_recorder);
    }
    void TearDown() override {
        if (m_players)
            m_players->Close();
    }

    std::unique_ptr<MonitorRecorder> m_recorder;
    TemporaryCartStore m_carts;
    std::unique_ptr<cPlayers> m_players;
    std::unique_ptr<HeardPlays> m_plays;
};

struct StartCase {
    const char* Name;
    HeardPlays::Device Before;
    qint64 GapMs; // after the end of the last play
};

class SinkOutputStartTest : public SinkOutputHeardTest,
                            public testing::WithParamInterface<StartCase> {};

// Each start is heard, and each play is silent once its player has reported it empty. How soon
// a start is heard is the sound-device bench's to hold: a loaded machine moves it.
TEST_P(SinkOutputStartTest, EveryStartIsHeardAndEndsWhenItsPlayerSaysSo) {
    const StartCase& c = GetParam();
    if (c.Before == HeardPlays::Device::Busy) {
        ASSERT_TRUE(m_plays->KeepBusy());
    }
    QStringList wrong;
    // Round 0 only brings the device to where each later round finds it.
    for (int round = 0; round <= kStarts; ++round) {
        QString why;
        const auto start = m_plays->PlayOnce(c.Before, c.GapMs, why);
        ASSERT_TRUE(start) << "round " << round << ": " << why.toStdString();
        if (round == 0)
            continue;
        const QString prefix = QStringLiteral("round %1: ").arg(round);
        const HeardSound& heard = start->Heard;
        if (heard.OnsetNs == 0)
            wrong << prefix + QStringLiteral("not heard");
        else if (heard.EndNs > start->EmptyNs + kSinkBlockNs)
            wrong << prefix + QStringLiteral("still heard %1 ms after it was reported empty "
                                             "(heard from %2 ms after the play, %3 ms as the "
                                             "engine says)")
                                  .arg(ms(heard.EndNs - start->EmptyNs))
                                  .arg(ms(heard.OnsetNs - start->PlayNs))
                                  .arg(ms(start->EngineNs - start->PlayNs));
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DeviceIdleOrBusy, SinkOutputStartTest,
    testing::Values(
        StartCase{"Suspended", HeardPlays::Device::Suspended, 0},
        StartCase{"OneSecondAfterThePlayBefore", HeardPlays::Device::AfterAGap, 1000},
        StartCase{"QuarterSecondAfterThePlayBefore", HeardPlays::Device::AfterAGap, 250},
        StartCase{"TenthOfASecondAfterThePlayBefore", HeardPlays::Device::AfterAGap, 100},
        StartCase{"WhileAnotherPlayerPlays", HeardPlays::Device::Busy, 0}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

// A break dumped while it plays falls silent at the device from what it plays next, not after
// the audio the device had queued. How soon is the sound-device bench's to hold.
TEST_F(SinkOutputHeardTest, ADumpWhileABreakPlaysIsSilentBeforeTheQueuedAudioHasPlayed) {
    std::vector<qint64> silentAfter; // the dump to the end of the sound
    for (int round = 0; round < kDumps; ++round) {
        QString why;
        // Into the second item, at a different point each time.
        const auto heard = m_plays->DumpAt(1.2f + 0.07f * float(round), why);
        ASSERT_TRUE(heard) << "round " << round << ": " << why.toStdString();
        silentAfter.push_back(*heard);
    }
    EXPECT_LT(*std::max_element(silentAfter.begin(), silentAfter.end()), kQueueNs / 2)
        << "ms heard after the dump: " << list(silentAfter);
}

// The user-interface thread is held while the second item of a break starts on the device: the
// as-run record of that item still takes the time its first frame was heard.
TEST_F(SinkOutputHeardTest, AnAsRunRecordTakesTheTimeItsItemWasHeardWhileThisThreadWasHeld) {
    constexpr double kSilenceSeconds = 0.4;
    ASSERT_TRUE(m_carts.AddSilentCart("0004", kSilenceSeconds));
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
    const qint64 endNs = playNs + qint64((kSilenceSeconds + HeardPlays::kItemSeconds) * 1e9);
    ASSERT_TRUE(WaitUntil([&] { return m_recorder->RecordedUntilNs() >= endNs; }, 5000));

    const qint64 heardNs = m_recorder->FirstSoundAfter(playNs);
    ASSERT_NE(heardNs, 0);
    const PlayLogEntryPtr second = player.ItemList()->PreviousListItemPlayLog();
    ASSERT_TRUE(second);
    EXPECT_LE(std::abs(Clock::atSteady(heardNs).msecsTo(second->StartDateTime().toDateTime())),
              ms(kSinkBlockNs));
}

} // namespace
