#include "PlayoutFixture.h"

#include "ISplitDisplay.h"

#include <QRegularExpression>

namespace {

using namespace PlayerCodes;

// Records which windows were redrawn.
class RecordingDisplay : public ISplitDisplay {
public:
    QList<bool> redrawn; // JumpToCurrentBreak of each redraw
    void CheckForFutureLogFiles() override {}
    void UpdateLogDisplay(bool jumpToCurrentBreak) override { redrawn.append(jumpToCurrentBreak); }
};

// Every split's day: breaks at 09:30 (two adverts of 1 s), 10:00 and 10:30 (one of 0.5 s);
// the next day a break at 08:00.
class BreakTransport : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(carts.AddCart("1001", 1.0, "Bread"));
        ASSERT_TRUE(carts.AddCart("1002", 1.0, "Milk"));
        ASSERT_TRUE(carts.AddCart("1003", 0.5, "Jam"));
        splits.Settings().SetGenerateLogFiles(true);
    }

    void loadDays(int count) {
        loadSplits(count);
        for (int n = 1; n <= count; ++n) {
            writeDay(n, breakLines(n, "09:30:00", {{"1001", 1}, {"1002", 1}}) + QStringList{""} +
                            breakLines(n, "10:00:00", {{"1003", 1}}) + QStringList{""} +
                            breakLines(n, "10:30:00", {{"1003", 1}}));
            writeDay(n, breakLines(n, "08:00:00", {{"1001", 1}}), nextDay());
        }
        openDayAt("09:30:00");
    }
    cSplit& split(int n) { return *splits.Split(n); }
    SDDateTime currentBreakOf(int n) { return split(n).GetCurrentBreakDate(); }
    // The records of the reconcile file that all splits share, by chain and cart.
    QStringList reconciled() {
        QStringList records;
        for (const QString& record : readLines(sourceFolder() + "/AD101115.rec"))
            records.append(record.mid(9, 4).trimmed() + ":" + record.mid(14, 8).trimmed());
        records.sort();
        return records;
    }
};

TEST_F(BreakTransport, PlaysEverySplitHoldingTheBreakAndReportsEachPointOnce) {
    loadDays(3);
    // Split 3 is a break ahead, so it does not hold the network's break.
    ASSERT_TRUE(split(3).BreakCueSD(at("10:00:00"), true, true, false));
    splits.Settings().SetSourceMuteDuringLogPlay(true);
    splits.Settings().SetSourceLine(5);
    // What each correct split had reached when a notification went up.
    QStringList reachedWhenSent;
    journal.onSentUp = [&](const QString& line) {
        const auto both = [&](bool (cSplit::*flag)() const) {
            return (split(1).*flag)() && (split(2).*flag)();
        };
        reachedWhenSent.append(line.section(' ', 0, 1) + ":" +
                               QString::number(both(&cSplit::NearEnd)) +
                               QString::number(both(&cSplit::ReachedExtro)) +
                               QString::number(both(&cSplit::AudioCompleted)));
    };

    EXPECT_TRUE(splits.BreakPlay(true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG GO", "line 5 off", "misc on 3"}));
    EXPECT_TRUE(splits.LogRunning());
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);
    EXPECT_EQ(logPlayerOf(2).Status(), kStatusPlaying);
    EXPECT_EQ(logPlayerOf(3).Status(), kStatusEmpty);
    EXPECT_TRUE(split(1).CorrectBreak());
    EXPECT_FALSE(split(3).CorrectBreak());
    EXPECT_TRUE(split(3).NearEnd() && split(3).ReachedExtro() && split(3).AudioCompleted());

    ASSERT_TRUE(playToTheEnd());
    ASSERT_EQ(journal.entries.size(), 9) << journal.entries.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^up LOG PLAYENDING 2010-11-15T09:30:00,\d(\.\d+)?$)")
                    .match(journal.entries[3])
                    .hasMatch())
        << journal.entries[3].toStdString();
    EXPECT_EQ(journal.entries.mid(4),
              (QStringList{"up LOG PLAYED 2010-11-15T09:30:00", "misc pulse 2", "line 5 on",
                           "misc off 3", "up LOG PLAYCOMPLETE 2010-11-15T09:30:00"}));
    EXPECT_EQ(reachedWhenSent,
              (QStringList{"LOG PLAYENDING:100", "LOG PLAYED:110", "LOG PLAYCOMPLETE:111"}));

    // Each played item is reconciled once, and the next break is cued.
    EXPECT_EQ(reconciled(), (QStringList{"A:1001", "A:1002", "B:1001", "B:1002"}));
    EXPECT_FALSE(splits.LogRunning());
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(currentBreakOf(n), at("10:00:00")) << n;
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 1);
}

TEST_F(BreakTransport, PlayWhileABreakPlaysDumpsItAndPlaysTheNext) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    RunClock(300);
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakPlay(true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"up LOG DUMPED 2010-11-15T09:30:00", "misc pulse 2",
                                            "misc off 3", "down LOG GO", "misc on 3"}));
    EXPECT_EQ(currentBreakOf(1), at("10:00:00"));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);
    EXPECT_EQ(logPlayerOf(2).Status(), kStatusPlaying);

    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(journal.entries.last(), "up LOG PLAYCOMPLETE 2010-11-15T10:00:00");
    EXPECT_EQ(currentBreakOf(2), at("10:30:00"));
}

TEST_F(BreakTransport, BreakThatNoSplitCanPlayIsNotReportedAsPlayed) {
    const struct {
        const char* name;
        bool unknownCarts;
        bool loadBreak;
    } cases[] = {
        {"no split holds a loaded break", false, false},
        {"every advert is missing from the store", true, true},
    };
    loadSplits(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString cart = c.unknownCarts ? "7001" : "1001";
        for (int n = 1; n <= 2; ++n)
            writeDay(n, breakLines(n, "09:30:00", {{cart, 1}}) + QStringList{""} +
                            breakLines(n, "10:00:00", {{"1003", 1}}));
        ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));
        if (c.loadBreak) {
            ASSERT_TRUE(splits.BreakCueSD(at("09:30:00"), true, true, false, false, 0, false));
        }
        journal.entries.clear();

        EXPECT_FALSE(splits.BreakPlay(false, 0));
        EXPECT_EQ(journal.entries,
                  (QStringList{"misc on 3", "up LOG PLAYENDING 2010-11-15T09:30:00,0",
                               "up LOG PLAYED 2010-11-15T09:30:00", "misc pulse 2", "misc off 3",
                               "up LOG PLAYCOMPLETE 2010-11-15T09:30:00"}));
        EXPECT_FALSE(splits.LogRunning());
        EXPECT_EQ(currentBreakOf(1), at("10:00:00"));
    }
}

TEST_F(BreakTransport, CueWhileABreakPlaysIsQueuedUntilItCompletes) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, true, true, 0, true));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG CUE 2010-11-15T10:30:00,0"}));
    EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);

    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(journal.starting("down"), (QStringList{"down LOG CUE 2010-11-15T10:30:00,0"}));
    EXPECT_EQ(currentBreakOf(1), at("10:30:00"));
    EXPECT_EQ(currentBreakOf(2), at("10:30:00"));
}

TEST_F(BreakTransport, ReCueDiscardsAQueuedCue) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    ASSERT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, false, true, 0, true));

    EXPECT_TRUE(splits.BreakReCueCurrent(true, 0));
    EXPECT_FALSE(splits.LogRunning());
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 2);
    ASSERT_TRUE(splits.BreakDump(false, false, 0));
    EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
    EXPECT_EQ(journal.starting("down"), (QStringList{"down LOG RECUE"}));
}

TEST_F(BreakTransport, DumpReportsTheDumpedBreakAndCuesTheNext) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakDump(true, true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG DUMP", "up LOG DUMPED 2010-11-15T09:30:00",
                                            "misc pulse 2", "misc off 3"}));
    EXPECT_FALSE(splits.LogRunning());
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);
    EXPECT_EQ(currentBreakOf(1), at("10:00:00"));
}

TEST_F(BreakTransport, KillDumpsARunningBreak) {
    loadDays(1);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();

    EXPECT_TRUE(splits.KillAllOutput(true, 0));
    // The cart groups go too, and their dump is always reported.
    EXPECT_EQ(journal.entries, (QStringList{"down KILL", "up LOG DUMPED 2010-11-15T09:30:00",
                                            "misc pulse 2", "misc off 3", "up CG DUMPED ALL"}));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);
    journal.entries.clear();
    EXPECT_TRUE(splits.KillAllOutput(false, 0));
    EXPECT_EQ(journal.entries, QStringList{"up CG DUMPED ALL"});
}

TEST_F(BreakTransport, PreviousReportsADumpOnlyWhenABreakWasPlaying) {
    loadDays(2);
    RecordingDisplay display;
    setDisplay(1, &display); // split 2 has no window
    ASSERT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, false, false, 0, false));

    EXPECT_TRUE(splits.BreakCuePrevious(true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG PREVIOUS"}));
    EXPECT_EQ(currentBreakOf(1), at("10:00:00"));
    EXPECT_EQ(currentBreakOf(2), at("10:00:00"));
    EXPECT_EQ(display.redrawn, (QList<bool>{true}));

    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();
    EXPECT_TRUE(splits.BreakCuePrevious(false, 0));
    EXPECT_EQ(journal.entries,
              (QStringList{"up LOG DUMPED 2010-11-15T10:00:00", "misc pulse 2", "misc off 3"}));
    EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(BreakTransport, NextAfterTheLastBreakOpensTheNextDay) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, false, false, 0, false));

    EXPECT_TRUE(splits.BreakCueNext(true));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG CUE 2010-11-16T08:00:00,0"}));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(currentBreakOf(n), at("08:00:00", nextDay())) << n;
        EXPECT_EQ(split(n).CurrentBreak()->Count(), 1) << n;
    }
}

TEST_F(BreakTransport, CueInPlayersCuesTheSplitsHoldingTheBreak) {
    loadDays(2);
    ASSERT_TRUE(split(2).BreakCueSD(at("10:00:00"), true, true, false));

    EXPECT_TRUE(splits.BreakCueInPlayers(true, 0));
    EXPECT_EQ(journal.entries, (QStringList{"down LOG CUE 2010-11-15T09:30:00,1"}));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusCued);
    EXPECT_EQ(logPlayerOf(2).Status(), kStatusEmpty);
    EXPECT_TRUE(splits.CorrectBreak());

    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();
    EXPECT_FALSE(splits.BreakCueInPlayers(true, 0));
    EXPECT_TRUE(journal.entries.isEmpty());
}

TEST_F(BreakTransport, CommandsBeforeTheProfileIsLoadedDoNothing) {
    EXPECT_FALSE(splits.BreakPlay(true, 0));
    EXPECT_FALSE(splits.BreakDump(true, true, 0));
    EXPECT_FALSE(splits.BreakCueSD(at("09:30:00"), true, false, true, true, 0, false));
    EXPECT_FALSE(splits.KillAllOutput(true, 0));
    EXPECT_TRUE(journal.entries.isEmpty());
    EXPECT_FALSE(splits.LogRunning());
}

TEST_F(BreakTransport, CueWithoutADateSendsNothing) {
    loadDays(1);
    EXPECT_FALSE(splits.BreakCueSD({0, 36000.0f}, true, false, true, true, 0, false));
    EXPECT_TRUE(journal.entries.isEmpty());
}

} // namespace
