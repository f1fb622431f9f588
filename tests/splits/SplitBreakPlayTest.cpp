#include "SplitsFixture.h"

#include <QSignalSpy>

namespace {

using namespace PlayerCodes;

// One split of chain A on the fake engine: log player 1, cart-group players 2 and 3; breaks at
// 09:30 and 10:00 today and one at 08:00 tomorrow of another chain only.
class SplitBreakPlay : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        ASSERT_TRUE(loadProfile(1));
        store.carts.insert("1001", {"Bread", 30});
        store.carts.insert("1002", {"Milk", 20});
        writeLines(split().GetDestLogFileName(logDay(), false),
                   {line("09:30:00", "A", "1001", "Bread", 30), "",
                    line("10:00:00", "A", "1002", "Milk", 20)});
        writeLines(split().GetDestLogFileName(logDay() + 1, false),
                   {line("08:00:00", "B", "1001", "Bread", 30)});
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
        ASSERT_TRUE(split().BreakCueSD(at(9, 30), true, true, false));
    }
    cSplit& split() { return *splits.Split(1); }
    static SDDateTime at(int hour, int minute, std::int32_t day = logDay()) {
        return {day, float(hour * 3600 + minute * 60)};
    }
};

TEST_F(SplitBreakPlay, CueByDateAndTime) {
    EXPECT_FALSE(split().BreakCueSD({-1, 36000.0f}, true, true, false));

    const int lookups = store.lookups;
    EXPECT_TRUE(split().BreakCueSD(at(9, 30), true, false, false));
    EXPECT_EQ(store.lookups, lookups) << "the same break is not loaded again";
    EXPECT_TRUE(split().BreakCueSD(at(9, 30), true, true, false));
    EXPECT_GT(store.lookups, lookups) << "a forced cue loads it afresh";

    EXPECT_FALSE(split().BreakCueSD(at(9, 45), true, false, false));
    EXPECT_EQ(split().GetCurrentBreakDate(), at(9, 30));
    EXPECT_TRUE(split().BreakCueSD(at(9, 45), false, false, false));
    EXPECT_EQ(split().GetCurrentBreakDate(), at(10, 0));
    EXPECT_EQ(split().CurrentBreak()->Item(1)->CartReference(), "1002");

    // Tomorrow holds no break of this split: the day is opened all the same.
    EXPECT_FALSE(split().BreakCueSD(at(8, 0, logDay() + 1), true, false, false));
    EXPECT_EQ(split().GetCurrentBreakDate().Day, logDay() + 1);
}

// A split follows the network's break: the break itself, else its own next one, else none, so
// that it never keeps a break the network has left behind.
TEST_F(SplitBreakPlay, FollowingTheNetworksBreakTakesTheSameOrTheNextOrNone) {
    const struct {
        const char* name;
        SDDateTime network;
        float current; // -1: none
    } cases[] = {
        {"the split holds it", at(10, 0), float(10 * 3600)},
        {"a break of another split between the split's own", at(9, 45), float(10 * 3600)},
        {"a break after the split's last", at(11, 0), -1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(split().BreakCueSD(at(9, 30), true, true, false));
        EXPECT_EQ(split().FollowNetworkBreak(c.network, false, false), c.current >= 0.0f);
        EXPECT_EQ(split().GetCurrentBreakDate(), (SDDateTime{logDay(), c.current}));
        EXPECT_EQ(split().GetCurrentBreakIndex(), c.current >= 0.0f ? 2 : 0);
        EXPECT_EQ(split().CurrentBreak()->Count(), c.current >= 0.0f ? 1 : 0);
    }
}

TEST_F(SplitBreakPlay, DumpEmptiesOnlyABreakThatIsInThePlayer) {
    QSignalSpy changed(&split(), &cSplit::CurrentBreakChanged);
    split().BreakDump(false);
    EXPECT_EQ(split().CurrentBreak()->Count(), 1);
    EXPECT_EQ(changed.count(), 0);

    players.player(1).status = kStatusPlaying;
    split().BreakDump(false);
    EXPECT_EQ(split().CurrentBreak()->Count(), 0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(split().BreakPlay(false)) << "nothing left to play";
}

TEST_F(SplitBreakPlay, PlayWhileTheLogPlayerPlaysIsRefused) {
    players.player(1).status = kStatusPlaying;
    EXPECT_FALSE(split().BreakPlay(false));
    EXPECT_EQ(split().CurrentBreak()->Count(), 1);
}

// A start the engine never reports heard (no device) is shown once the fallback time has run on
// the program's clock, and a report that comes after that shows nothing more. A break that does
// not start ends its run at once, the next break is cued and shown then, as without the wait.
TEST_F(SplitBreakPlay, AStartTheEngineNeverReportsIsShownAfterTheFallbackTime) {
    const struct {
        bool plays;
        QList<bool> atOnce;
        QList<bool> afterFallback;
    } cases[] = {{true, {}, {true}}, {false, {true}, {true}}};
    for (const auto& c : cases) {
        RecordingDisplay display;
        setDisplay(1, &display);
        players.player(1).status = kStatusCued;
        players.player(1).plays = c.plays;
        EXPECT_EQ(splits.BreakPlay(false, 0), c.plays);
        EXPECT_EQ(display.redrawn, c.atOnce) << c.plays;
        EXPECT_EQ(split().DisplayHeldForStart(), c.plays);
        Clock::advance(StartDisplayHold::kFallbackMs - 1);
        EXPECT_EQ(display.redrawn, c.atOnce) << c.plays;
        Clock::advance(1);
        EXPECT_EQ(display.redrawn, c.afterFallback) << c.plays;
        EXPECT_FALSE(split().DisplayHeldForStart());
        emit players.PlayerEvent(1, kEventListItemStarted, QString(), 1.0f, 0.0f, QString(),
                                 QString());
        EXPECT_EQ(display.redrawn, c.afterFallback) << c.plays;
        setDisplay(1, nullptr);
        splits.BreakDump(false, false, 0);
        ASSERT_TRUE(split().BreakCueSD(at(9, 30), true, true, false));
    }
}

// The engine's report that the break is heard shows the start at once; a break taken off before
// that is shown as it is then.
TEST_F(SplitBreakPlay, AStartIsShownWhenHeardOrWhenTakenOff) {
    for (const bool heard : {true, false}) {
        RecordingDisplay display;
        setDisplay(1, &display);
        players.player(1).status = kStatusCued;
        players.player(1).plays = true;
        ASSERT_TRUE(splits.BreakPlay(false, 0));
        if (heard)
            emit players.PlayerEvent(1, kEventListItemStarted, QString(), 1.0f, 0.0f, QString(),
                                     QString());
        else
            split().BreakDump(false);
        EXPECT_EQ(display.redrawn, QList<bool>{true}) << heard;
        EXPECT_FALSE(split().DisplayHeldForStart());
        Clock::advance(StartDisplayHold::kFallbackMs);
        EXPECT_EQ(display.redrawn, QList<bool>{true}) << heard;
        setDisplay(1, nullptr);
        splits.BreakDump(false, false, 0);
        ASSERT_TRUE(split().BreakCueSD(at(9, 30), true, true, false));
    }
}

TEST_F(SplitBreakPlay, AudioRunningInTheLogPlayerOrATaggedGroupPlayer) {
    const struct {
        int logStatus;
        int groupStatus;
        const char* tag;
        bool running;
    } cases[] = {
        {kStatusPlaying, kStatusEmpty, "", true},
        {kStatusCued, kStatusEmpty, "", false},
        {kStatusEmpty, kStatusPlaying, "GRP:12", true},
        {kStatusEmpty, kStatusPlaying, "grp:12", false},
        {kStatusEmpty, kStatusPlaying, "GRP:401", false},
        {kStatusEmpty, kStatusPlaying, "GRP:0", false},
        {kStatusEmpty, kStatusCued, "GRP:12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        players.player(1).status = c.logStatus;
        for (int slot : {2, 3}) {
            players.player(slot).status = slot == 3 ? c.groupStatus : kStatusEmpty;
            players.player(slot).SetTag(c.tag);
        }
        EXPECT_EQ(split().IsAudioRunning(), c.running);
    }
}

TEST_F(SplitBreakPlay, LogPlayerMutesTheSourceOnlyWhenSetTo) {
    players.player(1).status = kStatusPlaying;
    EXPECT_TRUE(split().IsAudioRunning());
    EXPECT_FALSE(split().IsMutableAudioRunning());
    splits.Settings().SetSourceMuteDuringLogPlay(true);
    EXPECT_TRUE(split().IsMutableAudioRunning());
    // A group without a definition does not mute.
    players.player(1).status = kStatusEmpty;
    players.player(2).status = kStatusPlaying;
    players.player(2).SetTag("GRP:7");
    EXPECT_TRUE(split().IsAudioRunning());
    EXPECT_FALSE(split().IsMutableAudioRunning());
}

} // namespace
