#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "IItemList.h"
#include "PlayerCodes.h"
#include "cPlayers.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

using namespace PlayerCodes;

namespace {

// On the silent output a play follows the manual clock at every sample rate the engine reads:
// however far the clock jumps ahead of the decoding, the position catches up with it, never
// passes it, and the item ends once its stretched length of clock time has gone by.
struct ClockCase {
    int SampleRate;
    int Channels;
    double Seconds;
    float Ratio;
    bool ListMode;
    qint64 StepMs; // how far the clock moves at a time
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.SampleRate << " Hz, " << c.Channels << " ch, " << c.Seconds << " s, ratio " << c.Ratio
         << (c.ListMode ? ", list" : ", single") << ", steps of " << c.StepMs << " ms";
}

class SilentOutputClockTest : public testing::TestWithParam<ClockCase> {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        Clock::setManual(QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
        m_players = std::make_unique<cPlayers>(2, cAudioEngine::OutputMode::Silent);
    }

    // Plays the item alone, or as the one item of a list.
    static bool Play(IPlayer& player, const HDItemPtr& item, bool listMode) {
        if (!listMode)
            return player.Play(item, true);
        ItemListPtr list = IItemList::Create();
        list->Add(item, 1, 0, QStringLiteral("SCH0001"), 100);
        return player.ListAddList(*list) && player.ItemList()->CueItems(100) &&
               player.Play(nullptr, true);
    }

    TemporaryCartStore m_carts;
    std::unique_ptr<cPlayers> m_players;
};

TEST_P(SilentOutputClockTest, PositionFollowsTheClockAndTheItemEndsOnTime) {
    const ClockCase& c = GetParam();
    const double length = c.Seconds * c.Ratio;
    const qint64 lengthMs = std::llround(length * 1000.0);
    ASSERT_TRUE(m_carts.AddCart(QStringLiteral("0001"), c.Seconds, QString(), 0.0, 0.0,
                                c.SampleRate, c.Channels));
    HDItemPtr item = m_carts.Store().GetItem(QStringLiteral("0001"));
    ASSERT_TRUE(item);
    item->SetTimeStretchRatio(c.Ratio);
    PlayerEventLog log(*m_players);
    IPlayer& player = *m_players->Player(1);
    ASSERT_TRUE(Play(player, item, c.ListMode));

    // Up to a step before the end: the position reaches the clock's time exactly.
    qint64 elapsedMs = 0;
    while (elapsedMs + c.StepMs < lengthMs) {
        Clock::advance(c.StepMs);
        elapsedMs += c.StepMs;
        const double elapsed = double(elapsedMs) / 1000.0;
        ASSERT_TRUE(PlayedUpTo(player, elapsed))
            << "stalled at " << player.Position() << " s with the clock at " << elapsed << " s";
        EXPECT_NEAR(player.Position(), elapsed, 1e-4);
        ASSERT_EQ(player.Status(), kStatusPlaying) << "ended early at " << elapsed << " s";
    }
    EXPECT_FALSE(log.Has(kEventEmpty));

    Clock::advance(lengthMs - elapsedMs);
    ASSERT_TRUE(WaitUntil([&] { return log.Has(kEventEmpty); }))
        << "still playing at " << player.Position() << " s of " << length << " s";
    const QList<int> expected = c.ListMode
                                    ? QList<int>{kEventLoaded,       kEventCued,
                                                 kEventPlaying,      kEventListItemStarted,
                                                 kEventExtroReached, kEventListItemFinished,
                                                 kEventEmpty}
                                    : QList<int>{kEventPlaying, kEventExtroReached, kEventEmpty};
    EXPECT_EQ(log.Codes(), expected);
    EXPECT_EQ(player.Status(), kStatusEmpty);
    ASSERT_TRUE(player.LastPlayLogEntry());
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), length, 1e-3);
    if (c.ListMode) {
        ASSERT_TRUE(player.ItemList()->PreviousListItemPlayLog());
        EXPECT_NEAR(player.ItemList()->PreviousListItemPlayLog()->SecondsPlayed(), length, 1e-3);
    }
}

// Low rates give several seconds of output from one chunk of input, more than the stream holds;
// jumps of the clock longer than that make the output wait for the decoding several times.
INSTANTIATE_TEST_SUITE_P(
    SampleRates, SilentOutputClockTest,
    testing::Values(
        ClockCase{1000, 1, 3.0, 1.0f, false, 700}, ClockCase{4000, 2, 3.0, 1.0f, false, 2000},
        ClockCase{6000, 1, 3.0, 2.0f, false, 250}, ClockCase{8000, 2, 3.0, 1.0f, false, 2000},
        ClockCase{8000, 2, 3.0, 2.0f, true, 3000}, ClockCase{8000, 2, 3.0, 0.5f, true, 20},
        ClockCase{8000, 2, 12.0, 1.0f, true, 2000}, ClockCase{8000, 1, 12.0, 0.9f, true, 20},
        ClockCase{11025, 1, 3.0, 1.0f, false, 250}, ClockCase{16000, 2, 3.0, 1.1f, false, 20},
        ClockCase{22050, 2, 3.0, 1.0f, false, 2000}, ClockCase{22050, 2, 12.0, 1.05f, true, 5000},
        ClockCase{32000, 1, 3.0, 0.9f, true, 250}, ClockCase{44100, 2, 3.0, 1.0f, false, 2000},
        ClockCase{48000, 2, 3.0, 1.0f, false, 2000}, ClockCase{48000, 2, 3.0, 0.95f, true, 20},
        ClockCase{96000, 2, 3.0, 1.0f, true, 250}, ClockCase{192000, 2, 3.0, 1.0f, true, 2000},
        ClockCase{192000, 1, 3.0, 0.5f, false, 700}));

// A cued player starts as soon as the handler that played it has returned, on the output frame
// the clock has reached: it does not wait for the silent output's next tick, whether the output
// was idle or already moving another player on.
class SilentOutputStartTest : public testing::TestWithParam<bool> {};

TEST_P(SilentOutputStartTest, ACuedPlayerStartsWithoutWaitingForATick) {
    const bool anotherPlays = GetParam();
    AudioTestFiles::UseSilentOutput();
    Clock::setManual(QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart(QStringLiteral("0001"), 2.0));
    cPlayers players(2, cAudioEngine::OutputMode::Silent);
    const cPlayerStream& stream = *players.Engine()->Stream(1);
    if (anotherPlays) {
        IPlayer& other = *players.Player(2);
        ASSERT_TRUE(other.Play(carts.Store().GetItem(QStringLiteral("0001")), true));
        RunClock(100);
        ASSERT_TRUE(PlayedUpTo(other, 0.1));
        ASSERT_EQ(players.Engine()->Stream(2)->ConsumedFrames(), 4800);
    }
    ASSERT_TRUE(players.Player(1)->Cue(carts.Store().GetItem(QStringLiteral("0001")), true));
    ASSERT_TRUE(WaitUntil([&] { return stream.IsReady(); }));

    ASSERT_TRUE(players.Player(1)->Play(nullptr, true));
    EXPECT_FALSE(stream.IsPlaying()); // the start waits for the end of this handler
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(stream.IsPlaying());
    EXPECT_EQ(stream.StartedAtOutputFrame(), anotherPlays ? 4800 : 0);
    players.Close();
}

INSTANTIATE_TEST_SUITE_P(IdleOrBusy, SilentOutputStartTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("AnotherPlays")
                                               : std::string("OutputIdle");
                         });

} // namespace
