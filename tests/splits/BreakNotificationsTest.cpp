/*
 * Tests how cSplits reacts to player events during a break. It checks when split windows are told
 * to resend their items, when "up LOG" messages go to the master, and when plays are recorded. The
 * fixture adds two 1 s carts. loadBreak gives each split a 09:30 break and a 10:00 break, then
 * opens the day at 09:30. journal collects what is sent, and TearDown restores the C locale that
 * one test changes.
 */
#include "DebugLogCapture.h"
#include "PlayoutFixture.h"

#include <QLocale>

namespace {

using namespace PlayerCodes;

class BreakNotifications : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Bread"));
        ASSERT_TRUE(carts.AddCart("1002", 1.0, "Milk"));
    }
    void TearDown() override {
        // Resetting the locale keeps the German default set in one test from leaking into later
        // tests.
        QLocale::setDefault(QLocale::c());
        PlayoutFixture::TearDown();
    }
    // Splits 1 to count with a break at 09:30 of the carts, and one at 10:00.
    void loadBreak(int count, const QList<QPair<QString, int>>& adverts) {
        loadSplits(count);
        for (int n = 1; n <= count; ++n)
            writeDay(n, breakLines(n, "09:30:00", adverts) + QStringList{""} +
                            breakLines(n, "10:00:00", {{"1001", 1}}));
        openDayAt("09:30:00");
    }
    cSplit& split(int n) { return *splits.Split(n); }
};

// A split window that counts how often it is asked to send its current items.
class CountingDisplay : public ISplitDisplay {
public:
    int currentInfoSends = 0;
    void CheckForFutureLogFiles() override {}
    bool SendCurrentInfoToQVT() override {
        // This only counts the request and reports success, so a test can tell how often each
        // window was asked.
        ++currentInfoSends;
        return true;
    }
};

TEST_F(BreakNotifications, SplitWindowsSendTheirCurrentItemsAsABreakStartsAndReachesItsExtro) {
    loadBreak(2, {{"1001", 1}});
    CountingDisplay first;
    CountingDisplay second;
    setDisplay(1, &first);
    setDisplay(2, &second);
    // Starting the break on every split asks each window for one send.
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    EXPECT_EQ(first.currentInfoSends, 1);
    EXPECT_EQ(second.currentInfoSends, 1);
    // After split 1 alone reaches its extro, nothing is sent. Only once split 2 also does is LOG
    // PLAYED sent and both windows asked again.
    splits.NotifyBreakReachedExtro(1);
    EXPECT_EQ(first.currentInfoSends, 1) << "split 2 has not reached its extro";
    splits.NotifyBreakReachedExtro(2);
    EXPECT_EQ(journal.starting("up LOG PLAYED").size(), 1);
    EXPECT_EQ(first.currentInfoSends, 2);
    EXPECT_EQ(second.currentInfoSends, 2);
}

TEST_F(BreakNotifications, NearEndGoesUpOnceEveryCorrectSplitIsNearItsEnd) {
    loadBreak(2, {{"1001", 1}});
    ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
    // A comma locale does not change what the master reads.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // A repeat from the same split does not count as another split, so nothing goes up yet.
    splits.NotifyBreakNearEnd(1, 9.5f);
    splits.NotifyBreakNearEnd(1, 9.5f);
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_FALSE(splits.NearEnd());
    EXPECT_TRUE(splits.CorrectBreak());

    splits.NotifyBreakNearEnd(2, 9.25f);
    // The message carries the break's date-time and split 2's 9.25, the last report. It keeps a
    // '.' decimal point under the German locale.
    EXPECT_EQ(journal.entries, (QStringList{"up LOG PLAYENDING 2010-11-15T09:30:00,9.25"}));
    EXPECT_TRUE(splits.NearEnd());
    EXPECT_FALSE(splits.ReachedExtro());
    EXPECT_FALSE(splits.AudioCompleted());
}

TEST_F(BreakNotifications, TimeReportsMarkTheNearEndInTheLastTenSeconds) {
    ASSERT_TRUE(carts.AddCart("4001", 12.0, "Long"));
    // A 12 s cart makes the last-ten-seconds mark fall 2 s in.
    loadBreak(1, {{"4001", 12}});
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    // The output makes up the time once the audio is there.
    RunClock(1500);
    // At 1.5 s played, 10.5 s remain, so the break is not near its end.
    ASSERT_TRUE(PlayedUpTo(logPlayerOf(1), 1.5));
    EXPECT_FALSE(split(1).NearEnd());
    EXPECT_TRUE(journal.starting("up").isEmpty());
    RunClock(1000);
    ASSERT_TRUE(PlayedUpTo(logPlayerOf(1), 2.5));
    // At 2.5 s played, 9.5 s remain, so the break is now near its end.
    EXPECT_TRUE(split(1).NearEnd());
    RunClock(500);
    const QStringList up = journal.starting("up LOG PLAYENDING");
    ASSERT_EQ(up.size(), 1);
    // The seconds after the comma must lie in the last ten seconds.
    const float seconds = up[0].section(',', 1).toFloat();
    EXPECT_GT(seconds, 9.0f);
    EXPECT_LT(seconds, 10.0f);
}

TEST_F(BreakNotifications, EventsOfOtherPlayersChangeNothing) {
    loadBreak(2, {{"1001", 1}, {"1002", 1}});
    // An event from split 2's log player moves only split 2's current advert.
    emit engine->PlayerEvent(split(2).LogPlayer(), kEventListItemStarted, "1002", 2.0f, 0.0f, "",
                             "");
    EXPECT_EQ(split(1).CurrentAdvert(), 0);
    EXPECT_EQ(split(2).CurrentAdvert(), 2);
    // The same event from split 1's cart group player, rather than its log player, leaves split 1
    // at 0.
    emit engine->PlayerEvent(split(1).CartGroupPrimaryPlayer(), kEventListItemStarted, "1002", 3.0f,
                             0.0f, "", "");
    EXPECT_EQ(split(1).CurrentAdvert(), 0);
}

TEST_F(BreakNotifications, CompletionWithoutARunningBreakNotifiesNothing) {
    loadBreak(1, {{"1001", 1}});
    splits.Settings().SetGenerateLogFiles(true);
    // Starting the play through the single split, not through splits, leaves no run going, so no
    // "up" message follows.
    ASSERT_TRUE(split(1).BreakPlay(false));

    RunClock(1200);
    ASSERT_TRUE(WaitUntil([&] { return logPlayerOf(1).Status() == kStatusEmpty; }));
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_FALSE(split(1).AudioCompleted());
    // The item itself is still reconciled as it finishes.
    EXPECT_EQ(readLines(sourceFolder() + "/AD101115.rec").size(), 1);
}

TEST_F(BreakNotifications, ARecordThatCannotBeWrittenIsNotReportedAsAdded) {
    const DebugLogCapture debug;
    loadBreak(1, {{"1001", 1}});
    splits.Settings().SetGenerateLogFiles(true);
    // A folder at the record file's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(sourceFolder() + "/AD101115.rec")); // a folder in its place
    ASSERT_TRUE(split(1).BreakPlay(false));
    RunClock(1200);
    ASSERT_TRUE(WaitUntil([&] { return logPlayerOf(1).Status() == kStatusEmpty; }));
    EXPECT_TRUE(
        debug.text().contains("Split 1 : PlayerListItemFinished - Add To Rec Fail: not recorded"));
    EXPECT_FALSE(debug.text().contains("Add To Rec OK"));
}

TEST_F(BreakNotifications, PlaysAreNotReconciledWhileLogFilesAreOff) {
    loadBreak(1, {{"1001", 1}, {"1002", 1}});
    // With log files off, no record file is written, yet PLAYCOMPLETE still goes to the master.
    splits.Settings().SetGenerateLogFiles(false);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    ASSERT_TRUE(playToTheEnd());
    EXPECT_FALSE(QFile::exists(sourceFolder() + "/AD101115.rec"));
    EXPECT_EQ(journal.starting("up LOG PLAYCOMPLETE").size(), 1);
}

TEST_F(BreakNotifications, EditedLogIsReportedToTheMaster) {
    loadSplits(1);
    EXPECT_TRUE(splits.NotifyMasterBreaksChanged(1));
    // When the master does not answer, the call returns false, but the message is still sent.
    journal.masterAnswers = false;
    EXPECT_FALSE(splits.NotifyMasterBreaksChanged(1));
    EXPECT_EQ(journal.entries, (QStringList{"up LOG EDITED", "up LOG EDITED"}));
}

TEST_F(BreakNotifications, RunEndsAndTheNextBreakIsCuedWhenTheMasterIsUnreachable) {
    loadBreak(2, {{"1001", 1}});
    journal.masterAnswers = false;
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(split(1).GetCurrentBreakDate(), at("10:00:00"));
    EXPECT_EQ(journal.starting("misc"), (QStringList{"misc on 3", "misc pulse 2", "misc off 3"}));
}

} // namespace
