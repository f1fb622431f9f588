/*
 * Drives the split collection through whole profile loads, writing each split's ini under the test
 * profile before loading it with a given split count. Each load is checked for which settings
 * dialogs it opens, which exclamation boxes it raises and the refusal text it leaves. Player
 * clashes are reported in a fixed order, and a confirmed dialog moves the check on to the next
 * earlier split. Further cases cover which split hears which player's events, reuse of split
 * objects across reloads, the lowest log status and the future-log check passed to each loaded
 * split's window.
 */
#include "ISplitDisplay.h"
#include "PlayerCodes.h"
#include "SplitsFixture.h"
#include "TestEnvironment.h"

#include <QFile>

namespace {

using SplitCollection = SplitsFixture;

// Gathers the text of every message box raised so far, failing the test for any box that is not an
// exclamation box.
QStringList shownTexts() {
    QStringList texts;
    for (const MessageBox::Request& request : TestEnvironment::shownMessages()) {
        EXPECT_EQ(request.icon, MessageBox::Icon::Exclamation);
        texts.append(request.text);
    }
    return texts;
}

// Writes the source folder too, since a split without one counts as unconfigured and a load would
// open its dialog; the two players go in as given.
void setPlayers(int split, int logPlayer, int primary) {
    SplitsFixture::writeIni(
        SplitsFixture::profileFolder() + QStringLiteral("/Split%1.ini").arg(split),
        {{"LogFiles", "SourceDirectory", SplitsFixture::sourceFolder()},
         {"AudioSettings", "LogPlayer", QString::number(logPlayer)},
         {"AudioSettings", "CartGroupPrimaryPlayer", QString::number(primary)}});
}

TEST_F(SplitCollection, BeforeLoadingThereAreNoSplits) {
    // Before any load there are no splits: Split(1) is null, no break time is found (-1) and the
    // current break date carries second -1.
    cSplits fresh;
    EXPECT_EQ(fresh.NumberSplits(), 0);
    EXPECT_EQ(fresh.LogStatus(), 18);
    EXPECT_FALSE(fresh.LogCopyInProgress());
    EXPECT_EQ(fresh.Split(1), nullptr);
    EXPECT_FLOAT_EQ(fresh.GetFirstBreakTimeByTime(0), -1);
    EXPECT_EQ(fresh.GetCurrentBreakDate(), (SDDateTime{0, -1}));
}

TEST_F(SplitCollection, LoadsConfiguredSplitsWithoutAnyDialog) {
    setPlayers(1, 1, 2);
    setPlayers(2, 4, 5);
    ASSERT_TRUE(loadProfile(2));
    EXPECT_EQ(splits.NumberSplits(), 2);
    EXPECT_EQ(splits.Split(2)->SplitNumber(), 2);
    // Splits are numbered from 1, so index 0 and one past the count both give null.
    EXPECT_EQ(splits.Split(0), nullptr);
    EXPECT_EQ(splits.Split(3), nullptr);
    EXPECT_TRUE(dialog.shownFor.isEmpty());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(SplitCollection, UnconfiguredSplitOpensItsDialog) {
    setPlayers(1, 1, 2);
    EXPECT_FALSE(loadProfile(2)) << "split 2 has no settings and its dialog is cancelled";
    EXPECT_EQ(dialog.shownFor, QList<int>{2});
    EXPECT_EQ(splits.NumberSplits(), 2) << "the new count holds after a failed load";
    // The refusal names the split by its numbered name, so a name appears in parentheses only once
    // the split has one of its own.
    EXPECT_EQ(splits.LoadRefusal(), "the settings of Split 2 were cancelled, and it has no "
                                    "directory to check for new log files");

    // A name of its own is given beside the number.
    writeIni(profileFolder() + "/Split2.ini", {{"General", "SplitName", "South"}});
    EXPECT_FALSE(loadProfile(2));
    EXPECT_EQ(splits.LoadRefusal(), "the settings of Split 2 (South) were cancelled, and it "
                                    "has no directory to check for new log files");

    // Configured afterwards, the next load goes through and has nothing to say.
    setPlayers(2, 4, 5);
    EXPECT_TRUE(loadProfile(2));
    EXPECT_EQ(splits.LoadRefusal(), "");
}

TEST_F(SplitCollection, PlayerClashesAreReportedInOrder) {
    // The secondary cart-group player is the one after the primary, as the cases show: with split
    // 1 on 4 and 5, split 2's primary 6 clashes with split 1's secondary, and primary 3 puts split
    // 2's secondary on split 1's log player 4. In the last case both players clash and only the
    // log player is reported, being first in the order.
    const struct {
        int firstLog, firstPrimary, logPlayer, primary;
        const char* message;
    } cases[] = {
        // Split 1's secondary cart-group player as split 2's log player.
        {1, 2, 3, 5, "The Log Player for Split 2 is already in use by Split 1"},
        {4, 5, 5, 1, "The Log Player for Split 2 is already in use by Split 1"},
        {4, 5, 1, 6, "The Cart Group player for Split 2 is already in use by Split 1"},
        {4, 5, 1, 3, "The Secondary Cart Group player for Split 2 is already in use by Split 1"},
        {4, 5, 4, 5, "The Log Player for Split 2 is already in use by Split 1"},
    };
    for (const auto& c : cases) {
        // A fresh collection each round shares the fixture's engine and links, so no earlier
        // round's loaded splits take part.
        cSplits fresh;
        fresh.SetEngine({&players, &audioSettings, &store});
        fresh.SetLinks(splits.GetLinks());
        fresh.Settings().SetNumberSplits(2);
        setPlayers(1, c.firstLog, c.firstPrimary);
        setPlayers(2, c.logPlayer, c.primary);
        dialog.shownFor.clear();
        // Counted before the load so that each case is seen to raise exactly one message.
        const qsizetype before = TestEnvironment::shownMessages().size();
        EXPECT_FALSE(fresh.LoadProfile(kProfile)) << c.message;
        ASSERT_EQ(TestEnvironment::shownMessages().size(), before + 1);
        EXPECT_EQ(TestEnvironment::shownMessages().back().text, c.message);
        EXPECT_EQ(dialog.shownFor, QList<int>{2}) << "cancelled: split 2's dialog only";
        EXPECT_EQ(fresh.LoadRefusal(),
                  "the settings of Split 2 were cancelled: " + QString(c.message));
    }
}

TEST_F(SplitCollection, ConfirmedClashMovesOnToTheNextEarlierSplit) {
    setPlayers(1, 1, 2);
    setPlayers(2, 4, 5);
    setPlayers(3, 2, 8); // clashes with split 1
    // The corrected players clash with split 1 and split 2; only split 2 is asked again.
    dialog.answer = [](cSplit& split) {
        split.SetLogPlayer(6);
        split.SetCartGroupPrimaryPlayer(2);
        return true;
    };
    EXPECT_TRUE(loadProfile(3));
    EXPECT_EQ(shownTexts(),
              (QStringList{"The Log Player for Split 3 is already in use by Split 1",
                           "The Log Player for Split 3 is already in use by Split 2"}));
    EXPECT_EQ(dialog.shownFor, (QList<int>{3, 3}));
}

// Each split hears its own log player only, and follows a log player changed in its settings.
TEST_F(SplitCollection, PlayerEventsReachOnlyTheSplitWhoseLogPlayerItIs) {
    setPlayers(1, 1, 2);
    setPlayers(2, 4, 5);
    ASSERT_TRUE(loadProfile(2));
    // Sends the list-item-started event for a player; the item value is what CurrentAdvert then
    // reports.
    const auto itemStarted = [this](int player, float item) {
        emit players.PlayerEvent(player, PlayerCodes::kEventListItemStarted, QString(), item, 0.0f,
                                 QString(), QString());
    };
    itemStarted(4, 3.0f);
    itemStarted(2, 7.0f); // split 1's cart-group player
    // Player 2 is split 1's cart-group player, not its log player, so split 1 stays at 0.
    EXPECT_EQ(splits.Split(1)->CurrentAdvert(), 0);
    EXPECT_EQ(splits.Split(2)->CurrentAdvert(), 3);

    splits.Split(1)->SetLogPlayer(7);
    // UpdateSettings applies the changed log player, after which player 1 no longer reaches split
    // 1.
    splits.Split(1)->UpdateSettings(false);
    itemStarted(7, 2.0f);
    itemStarted(1, 5.0f);
    EXPECT_EQ(splits.Split(1)->CurrentAdvert(), 2);
    EXPECT_EQ(splits.Split(2)->CurrentAdvert(), 3);
}

// A split left over from a larger profile no longer hears its old log player, also when the
// reload that dropped it fails.
TEST_F(SplitCollection, SplitsAboveTheCountHearNoPlayerEvents) {
    // Split i gets log player 3i-2 and primary 3i-1, that is 1/2, 4/5 and 7/8, so split 3 listens
    // on player 7.
    for (int i = 1; i <= 3; ++i)
        setPlayers(i, 3 * i - 2, 3 * i - 1);
    ASSERT_TRUE(loadProfile(3));
    cSplit* third = splits.Split(3);
    const auto itemStarted = [this](int player, float item) {
        emit players.PlayerEvent(player, PlayerCodes::kEventListItemStarted, QString(), item, 0.0f,
                                 QString(), QString());
    };
    ASSERT_TRUE(QFile::remove(profileFolder() + "/Split1.ini"));
    // With Split1.ini gone split 1 has no source folder and its cancelled dialog fails the load,
    // yet split 3 is already cut off from player 7.
    EXPECT_FALSE(loadProfile(2)) << "split 1's dialog is cancelled";
    itemStarted(7, 4.0f);
    EXPECT_EQ(third->CurrentAdvert(), 0);

    setPlayers(1, 1, 2);
    ASSERT_TRUE(loadProfile(2));
    itemStarted(7, 4.0f);
    EXPECT_EQ(third->CurrentAdvert(), 0);
    // Raising the count again reconnects the same split 3 object to its log player.
    ASSERT_TRUE(loadProfile(3));
    itemStarted(7, 4.0f);
    EXPECT_EQ(third->CurrentAdvert(), 4) << "back in use";
}

TEST_F(SplitCollection, ReloadWithFewerSplitsKeepsTheSplitObjects) {
    for (int i = 1; i <= 4; ++i)
        setPlayers(i, 3 * i - 2, 3 * i - 1);
    ASSERT_TRUE(loadProfile(4));
    cSplit* fourth = splits.Split(4);
    cSplit* first = splits.Split(1);
    // Lowering the count hides split 4 without destroying it, so the same pointers come back when
    // the count is raised again.
    ASSERT_TRUE(loadProfile(3));
    EXPECT_EQ(splits.Split(4), nullptr);
    EXPECT_EQ(splits.Split(1), first) << "a reload reuses the splits";
    ASSERT_TRUE(loadProfile(4));
    EXPECT_EQ(splits.Split(4), fourth);
}

TEST_F(SplitCollection, LogStatusIsTheLowestOverTheSplits) {
    setPlayers(1, 1, 2);
    setPlayers(2, 4, 5);
    ASSERT_TRUE(loadProfile(2));
    EXPECT_EQ(splits.LogStatus(), 18);
    // With split 2's log player playing, the collection reports that player's status as the lowest
    // over both splits.
    players.player(4).status = PlayerCodes::kStatusPlaying;
    EXPECT_EQ(splits.LogStatus(), 5);
    // With no players set, the status falls to 0.
    splits.SetEngine({nullptr, &audioSettings, &store});
    EXPECT_EQ(splits.LogStatus(), 0) << "no players";
}

// Counts the future-log checks its window receives.
class CountingDisplay : public ISplitDisplay {
public:
    int checks = 0;
    void CheckForFutureLogFiles() override { ++checks; }
};

TEST_F(SplitCollection, FutureLogCheckReachesEveryLoadedSplitWindow) {
    setPlayers(1, 1, 2);
    setPlayers(2, 4, 5);
    ASSERT_TRUE(loadProfile(2));
    CountingDisplay first, third;
    setDisplay(1, &first);
    setDisplay(3, &third); // beyond the loaded splits
    // The collection passes the check only to windows of loaded splits, so the window set for
    // split 3 gets none while two splits are loaded.
    splits.CheckForFutureLogFiles();
    EXPECT_EQ(first.checks, 1);
    EXPECT_EQ(third.checks, 0);
}

} // namespace
