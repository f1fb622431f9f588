#include "NetworkFixture.h"
#include "PlayoutMasterFixture.h"
#include "cMainTick.h"

#include <QStringList>

namespace {

using namespace PlayerCodes;

// How the break current after the re-sync is played.
enum class Play { Button, MasterCueThenGo, MasterGoOfThatBreak };

struct ResyncCase {
    const char* name;
    // The day's last break is dropped as late before the re-sync, rather than left cued.
    bool droppedAsLate;
    Play play;
};

// One split on the real engine: breaks at 06:00 (cart 1001) and 10:00 (1002) today, 06:00
// (3001) tomorrow; the 10:00 break current and in the players at 09:00; the hourly re-sync on;
// a master over loopback that hears what the split reports.
class ResyncAfterTheDaysLastBreak : public PlayoutMasterFixture,
                                    public testing::WithParamInterface<ResyncCase> {
protected:
    void SetUp() override {
        PlayoutMasterFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Early"));
        ASSERT_TRUE(carts.AddCart("1002", 1.0, "Late"));
        ASSERT_TRUE(carts.AddCart("3001", 1.0, "Tomorrow"));
        splits.Settings().SetGenerateLogFiles(true);
        loadSplits(1);
        writeDay(1, breakLines(1, "06:00:00", {{"1001", 1}}) + QStringList{""} +
                        breakLines(1, "10:00:00", {{"1002", 1}}));
        writeDay(1, breakLines(1, "06:00:00", {{"3001", 1}}), nextDay());
        openDayAt("10:00:00");
        ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
        ASSERT_TRUE(engine->IsItemInPlayer("1002", 0));
        connectMaster();

        splits.Settings().SetLogResyncMode(2);
        splits.Settings().SetLogReSyncInterval(300.0f);
        splits.Settings().SetDropLateLogItems(GetParam().droppedAsLate ? 1 : 0);
        tick.Reset();
    }
    void connectMaster() {
        makeMaster();
        ASSERT_TRUE(followRawMaster(*master, splits.Settings().NetworkControl(), up));
        ASSERT_TRUE(settle(up));
        up.lines().clear();
    }

    void tickAt(const char* time) {
        Clock::setNow(QDateTime(QDate(2010, 11, 15), QTime::fromString(time, "HH:mm:ss")));
        tick.Tick();
    }

    QStringList heldCarts() {
        QStringList held;
        const LogItemsPtr& current = splits.Split(1)->CurrentBreak();
        for (int i = 1; i <= current->Count(); ++i)
            held.append(current->Item(i)->CartReference());
        return held;
    }

    void play(Play how) {
        switch (how) {
        case Play::Button:
            ASSERT_TRUE(splits.BreakPlay(true, 0));
            break;
        case Play::MasterCueThenGo:
            up.send("LOG CUE 2010-11-16T06:00:00,0");
            up.send("LOG GO");
            break;
        case Play::MasterGoOfThatBreak:
            up.send("LOG GO 2010-11-16T06:00:00");
            break;
        }
        ASSERT_TRUE(WaitUntil([&] { return splits.LogRunning(); }));
    }

    // The carts of today's as-run records.
    QStringList reconciled() {
        QStringList records;
        for (const QString& record : readLines(sourceFolder() + "/AD101115.rec"))
            records.append(record.mid(14, 8).trimmed());
        return records;
    }

    cMainTick::SplitsTarget target{splits};
    cMainTick tick{target};
    RawPeer up;
};

// The re-sync finds no break left today: the next day's first break becomes current with its own
// adverts, the old ones leave the players, and whatever plays it next plays those adverts and
// reports them as that break.
TEST_P(ResyncAfterTheDaysLastBreak, CuesTheNextDaysFirstBreakWholeAndThatIsWhatPlays) {
    tickAt("10:01:00"); // a late break is dropped, with no later break to cue
    ASSERT_EQ(splits.GetCurrentBreakDate(), at("10:00:00")) << "the day's last break is current";
    tickAt("11:05:00"); // the hourly re-sync

    const SDDateTime nextDaysFirst = at("06:00:00", nextDay());
    EXPECT_EQ(splits.GetCurrentBreakDate(), nextDaysFirst);
    EXPECT_EQ(heldCarts(), QStringList{"3001"});
    EXPECT_FALSE(engine->IsItemInPlayer("1002", 0));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);

    play(GetParam().play);
    EXPECT_EQ(logPlayerOf(1).CurrentItemReference(), QStringLiteral("3001"));
    ASSERT_TRUE(playToTheEnd());
    ASSERT_TRUE(up.waitForLine("LOG PLAYCOMPLETE 2010-11-16T06:00:00"));
    EXPECT_EQ(up.linesStartingWith("LOG PLAYED"), QStringList{"LOG PLAYED 2010-11-16T06:00:00"});
    EXPECT_EQ(reconciled(), QStringList{"3001"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResyncAfterTheDaysLastBreak,
    testing::Values(ResyncCase{"LeftCuedThenButton", false, Play::Button},
                    ResyncCase{"LeftCuedThenMasterCue", false, Play::MasterCueThenGo},
                    ResyncCase{"LeftCuedThenMasterGoOfIt", false, Play::MasterGoOfThatBreak},
                    ResyncCase{"DroppedThenButton", true, Play::Button},
                    ResyncCase{"DroppedThenMasterCue", true, Play::MasterCueThenGo},
                    ResyncCase{"DroppedThenMasterGoOfIt", true, Play::MasterGoOfThatBreak}),
    [](const testing::TestParamInfo<ResyncCase>& info) { return info.param.name; });

} // namespace
