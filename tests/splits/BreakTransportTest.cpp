#include "PlayoutFixture.h"

#include "IDateTimeUtility.h"
#include "ISplitDisplay.h"

#include <QRegularExpression>

#include <functional>

namespace {

using namespace PlayerCodes;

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
        {"no split holds its break", false, false},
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
        ASSERT_TRUE(splits.BreakCueSD(at("09:30:00"), true, true, false, false, 0, false));
        // As after a dump: the break stays current, its adverts let go.
        for (int n = 1; n <= 2 && !c.loadBreak; ++n)
            split(n).BreakClear(true, false);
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

// A time before the day's start names no break: nothing is cued and nothing goes to the tree.
TEST_F(BreakTransport, ACueOfATimeBeforeTheDaysStartDoesNothing) {
    loadDays(1);
    journal.entries.clear();
    EXPECT_FALSE(splits.BreakCueSD({logDay(), -1.0f}, true, true, true, true, 0, false));
    EXPECT_EQ(journal.entries, QStringList());
    EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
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

// With no break held (a day whose log has not arrived) a dump or a kill tells the master of
// no dumped break: there is none to name.
TEST_F(BreakTransport, ADumpOrAKillWithNoBreakHeldNamesNoBreak) {
    loadDays(1);
    ASSERT_FALSE(
        splits.BreakCueSD(at("10:00:00", nextDay() + 5), true, false, false, true, 0, false));
    ASSERT_EQ(splits.GetCurrentBreakDate().Day, 0);
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakDump(false, true, INetworkMaster::nrMasterLink));
    EXPECT_TRUE(splits.KillAllOutput(true, 0));
    EXPECT_TRUE(journal.starting("up LOG DUMPED").isEmpty())
        << journal.entries.join('\n').toStdString();
    EXPECT_TRUE(journal.entries.contains("up CG DUMPED ALL"));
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

// The play-out system cues the break, then plays it: each split's log player has begun, on the
// same sample as the others, before anything hears of the start or any window is redrawn; each
// window then shows the start once, when the engine reports its split's break heard (long before
// the fallback would).
TEST_F(BreakTransport, TheCuedBreakBeginsInEverySplitBeforeTheWindowsShowItOnceHeard) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
    const auto streamOf = [&](int n) { return engine->Engine()->Stream(split(n).LogPlayer()); };
    ASSERT_TRUE(WaitUntil([&] { return streamOf(1)->IsReady() && streamOf(2)->IsReady(); }));
    RecordingDisplay first;
    RecordingDisplay second;
    setDisplay(1, &first);
    setDisplay(2, &second);
    // What follows a start (lamps, labels, item commands) hears of it once it is on its way.
    QList<int> reportedOnItsWay;
    QObject::connect(engine.get(), &IPlayers::PlayerEvent, engine.get(), [&](int player, int code) {
        const cPlayerStream& stream = *engine->Engine()->Stream(player);
        if (code == kEventPlaying && (stream.IsWaitingToStart() || stream.IsPlaying()))
            reportedOnItsWay.append(player);
    });
    const qint64 startMs = Clock::monotonicMs();

    ASSERT_TRUE(splits.BreakPlay(false, 0));
    EXPECT_EQ(reportedOnItsWay, (QList<int>{split(1).LogPlayer(), split(2).LogPlayer()}));
    EXPECT_NE(streamOf(1)->StartedAtNs(), 0);
    EXPECT_NE(streamOf(2)->StartedAtNs(), 0);
    EXPECT_EQ(streamOf(1)->StartedAtOutputFrame(), streamOf(2)->StartedAtOutputFrame());
    EXPECT_TRUE(first.redrawn.isEmpty());
    EXPECT_TRUE(second.redrawn.isEmpty());
    EXPECT_TRUE(split(1).DisplayHeldForStart());

    // The clock runs on in steps, each giving the engine time to report.
    const auto shown = [&] { return !first.redrawn.isEmpty() && !second.redrawn.isEmpty(); };
    while (!shown() && Clock::monotonicMs() - startMs < StartDisplayHold::kFallbackMs - 20) {
        RunClock(20);
        WaitUntil(shown, 500);
    }
    ASSERT_TRUE(shown());
    EXPECT_LT(Clock::monotonicMs() - startMs, StartDisplayHold::kFallbackMs);
    RunClock(StartDisplayHold::kFallbackMs);
    EXPECT_EQ(first.redrawn, QList<bool>{true});
    EXPECT_EQ(second.redrawn, QList<bool>{true});
}

// A play with a break time, as the network asks for it while another break plays: the
// playing run is dumped once, and every split cues and plays the named break.
TEST_F(BreakTransport, CueThatTakesAPlayingBreakOffAirDumpsTheRunFirst) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    RunClock(300);
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, false, true, 0, false));
    EXPECT_EQ(journal.entries,
              (QStringList{"up LOG DUMPED 2010-11-15T09:30:00", "misc pulse 2", "misc off 3"}));
    EXPECT_FALSE(splits.LogRunning());
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(currentBreakOf(n), at("10:30:00")) << n;
        EXPECT_EQ(split(n).CurrentBreak()->Count(), 1) << n;
    }

    EXPECT_TRUE(splits.BreakPlay(false, 0));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);
    EXPECT_EQ(logPlayerOf(2).Status(), kStatusPlaying);
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(journal.starting("up LOG PLAYCOMPLETE"),
              (QStringList{"up LOG PLAYCOMPLETE 2010-11-15T10:30:00"}));
    EXPECT_EQ(journal.starting("up LOG DUMPED").size(), 1);
}

// A cue of the break that is already playing, or of a time without a break, leaves it on air.
TEST_F(BreakTransport, CueThatFindsNoOtherBreakLeavesThePlayingOne) {
    const struct {
        const char* name;
        const char* time;
        bool exact;
        bool cued;
    } cases[] = {
        {"the playing break", "09:30:00", true, true},
        {"no break at that time", "09:45:00", true, false},
        {"no break at or after that time", "11:00:00", false, false},
    };
    loadDays(1);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.entries.clear();
        EXPECT_EQ(splits.BreakCueSD(at(c.time), c.exact, false, false, true, 0, false), c.cued);
        EXPECT_TRUE(journal.entries.isEmpty()) << journal.entries.join('\n').toStdString();
        EXPECT_TRUE(splits.LogRunning());
        EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);
        EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
    }
}

// The last break of the day and no log yet for the next: the next day is kept with no break,
// no day 0 is ever cued, and the next day's first break is cued when its log arrives.
TEST_F(BreakTransport, NextAfterTheLastBreakWaitsForTheNextDaysLog) {
    loadDays(2);
    for (int n = 1; n <= 2; ++n)
        QFile::remove(split(n).GetDestLogFileName(nextDay(), false));
    ASSERT_TRUE(splits.BreakCueSD(at("10:30:00"), true, false, false, false, 0, false));
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakCueNext(true));
    EXPECT_TRUE(journal.entries.isEmpty()) << journal.entries.join('\n').toStdString();
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(currentBreakOf(n).Day, nextDay()) << n;
        EXPECT_EQ(split(n).CurrentBreak()->Count(), 0) << n;
    }
    EXPECT_EQ(splits.GetCurrentBreakDate().Day, 0);

    // A play now finds no break and cues no day 0.
    EXPECT_FALSE(splits.BreakPlay(true, 0));
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(currentBreakOf(n).Day, nextDay()) << n;
    EXPECT_TRUE(journal.starting("down LOG CUE").isEmpty());

    // The next day's log arrives at the source.
    const QString source = split(1).GetSourceLogFileName(nextDay(), false);
    writeLines(source, breakLines(1, "08:00:00", {{"1001", 1}}) + QStringList{""} +
                           breakLines(2, "08:00:00", {{"1001", 1}}));
    TestFiles::setModified(source, settled());
    EXPECT_TRUE(splits.CheckForUpdatedLogFile(true));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(currentBreakOf(n), at("08:00:00", nextDay())) << n;
        EXPECT_EQ(split(n).CurrentBreak()->Count(), 1) << n;
    }
}

// Stepping on from a break that is only cued dumps nothing and reports nothing.
TEST_F(BreakTransport, NextFromACuedBreakReportsNoDump) {
    loadDays(2);
    ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
    ASSERT_EQ(logPlayerOf(1).Status(), kStatusCued);
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakCueNext(false));
    EXPECT_TRUE(journal.entries.isEmpty()) << journal.entries.join('\n').toStdString();
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);
    EXPECT_EQ(currentBreakOf(1), at("10:00:00"));

    // From a playing break the dump is reported once.
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();
    EXPECT_TRUE(splits.BreakCueNext(false));
    EXPECT_EQ(journal.entries,
              (QStringList{"up LOG DUMPED 2010-11-15T10:00:00", "misc pulse 2", "misc off 3"}));
    EXPECT_EQ(currentBreakOf(2), at("10:30:00"));
}

// A re-cue that stops a playing break puts the source line and the audio-running output back
// as a dump does, and tells the master nothing.
TEST_F(BreakTransport, ReCueOfAPlayingBreakPutsTheOutputsBack) {
    loadDays(2);
    splits.Settings().SetSourceMuteDuringLogPlay(true);
    splits.Settings().SetSourceLine(5);
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    journal.entries.clear();

    EXPECT_TRUE(splits.BreakReCueCurrent(false, 0));
    EXPECT_EQ(journal.entries, (QStringList{"line 5 on", "misc off 3"}));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty);

    // Nothing playing: nothing to put back.
    journal.entries.clear();
    EXPECT_TRUE(splits.BreakReCueCurrent(false, 0));
    EXPECT_TRUE(journal.entries.isEmpty());
}

// The periodic check for updated logs: its gates, the time of the last check and the redraw.
TEST_F(BreakTransport, UpdatedLogCheckRunsOnlyWhenNothingPlaysAndRedrawsOnChange) {
    loadDays(2);
    RecordingDisplay first;
    RecordingDisplay second;
    setDisplay(1, &first);
    setDisplay(2, &second);
    const QString source1 = split(1).GetSourceLogFileName(logDay(), false);
    const auto publish = [&](const QDateTime& modified) {
        writeLines(source1, breakLines(1, "09:30:00", {{"1001", 1}}) + QStringList{""} +
                                breakLines(2, "09:30:00", {{"1002", 1}}) + QStringList{""} +
                                breakLines(1, "11:00:00", {{"1003", 1}}));
        TestFiles::setModified(source1, modified);
    };
    for (int n = 1; n <= 2; ++n)
        TestFiles::setModified(split(n).GetDestLogFileName(logDay(), false), settled());

    // While a break plays nothing is looked at, not even the time of the check.
    ASSERT_TRUE(splits.BreakPlay(false, 0));
    const SDDateTime before = splits.GetLastLogFileCheckSD();
    publish(settled().addSecs(60));
    Clock::setManual(Clock::now().addSecs(5));
    EXPECT_FALSE(splits.CheckForUpdatedLogFile(true));
    EXPECT_EQ(splits.GetLastLogFileCheckSD(), before);
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 2) << "not read while playing";
    ASSERT_TRUE(splits.BreakDump(false, false, 0));
    first.redrawn.clear();
    second.redrawn.clear();

    // Nothing new: the check runs, notes its time and redraws nothing.
    publish(settled().addSecs(-60));
    Clock::setManual(Clock::now().addSecs(5));
    EXPECT_TRUE(splits.CheckForUpdatedLogFile(true));
    EXPECT_EQ(splits.GetLastLogFileCheckSD(), IDateTimeUtility::NowSD());
    EXPECT_TRUE(first.redrawn.isEmpty());

    // A newer log: read in and every window redrawn without jumping.
    publish(settled().addSecs(120));
    Clock::setManual(Clock::now().addSecs(5));
    EXPECT_TRUE(splits.CheckForUpdatedLogFile(true));
    EXPECT_EQ(splits.GetLastLogFileCheckSD(), IDateTimeUtility::NowSD());
    EXPECT_EQ(first.redrawn, QList<bool>{false});
    EXPECT_EQ(second.redrawn, QList<bool>{false});
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 1);
    EXPECT_EQ(split(2).CurrentBreak()->Count(), 1);
    EXPECT_EQ(journal.starting("up LOG EDITED").size(), 2);

    // Without the engine's players the status is 0 and nothing is checked.
    const SDDateTime last = splits.GetLastLogFileCheckSD();
    splits.SetEngine({nullptr, &audioSettings, &carts.Store()});
    Clock::setManual(Clock::now().addSecs(5));
    EXPECT_FALSE(splits.CheckForUpdatedLogFile(true));
    EXPECT_EQ(splits.GetLastLogFileCheckSD(), last);
    splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
}

// A newer log that no longer holds the cued break: the stale break is cleared and ejected, and
// the first break at or after its time is cued and played under its own time.
TEST_F(BreakTransport, ReReadLogWithoutTheCuedBreakCuesTheNextOne) {
    loadDays(1);
    ASSERT_TRUE(splits.BreakCueSD(at("10:00:00"), true, false, false, false, 0, false));
    ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
    ASSERT_EQ(logPlayerOf(1).Status(), kStatusCued);
    const QString local = split(1).GetDestLogFileName(logDay(), false);
    TestFiles::setModified(local, settled());
    const QString source = split(1).GetSourceLogFileName(logDay(), false);
    writeLines(source, breakLines(1, "09:30:00", {{"1001", 1}}) + QStringList{""} +
                           breakLines(1, "10:15:00", {{"1002", 1}}));
    TestFiles::setModified(source, settled().addSecs(60));

    EXPECT_TRUE(splits.CheckForUpdatedLogFile(true));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty) << "the removed break is ejected";
    EXPECT_EQ(currentBreakOf(1), at("10:15:00"));
    EXPECT_EQ(split(1).GetCurrentBreakIndex(), 2);
    ASSERT_EQ(split(1).CurrentBreak()->Count(), 1);
    EXPECT_EQ(split(1).CurrentBreak()->Item(1)->CartReference(), "1002");

    journal.entries.clear();
    EXPECT_TRUE(splits.BreakPlay(false, 0));
    ASSERT_TRUE(playToTheEnd());
    EXPECT_EQ(journal.starting("up LOG PLAYED"),
              (QStringList{"up LOG PLAYED 2010-11-15T10:15:00"}));
    EXPECT_EQ(reconciled(), (QStringList{"A:1002"}));
}

// A break added in front of the current one leaves the same break current.
TEST_F(BreakTransport, AddingABreakKeepsTheCurrentBreak) {
    loadDays(1);
    ASSERT_TRUE(splits.BreakCueSD(at("10:00:00"), true, false, false, false, 0, false));
    ASSERT_EQ(split(1).GetCurrentBreakIndex(), 2);
    const auto breakAt = [](float seconds) {
        const LogItemsPtr items = ILogItems::Create();
        const LogItemPtr item = ILogItem::Create();
        item->SetScheduledTime(seconds);
        item->SetCartReference("1003");
        items->Add(item);
        return items;
    };
    const struct {
        const char* name;
        float time;
        int index;
    } cases[] = {
        {"before", 9 * 3600.0f, 3}, {"same time", 10 * 3600.0f, 3}, {"after", 11 * 3600.0f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        split(1).AddBreak(breakAt(c.time));
        EXPECT_EQ(split(1).GetCurrentBreakIndex(), c.index);
        EXPECT_FLOAT_EQ(split(1).GetBreakTime(split(1).GetCurrentBreakIndex()), 10 * 3600.0f);
    }
    EXPECT_EQ(currentBreakOf(1), at("10:00:00"));
}

// Every way onto another day's break holds that break's own adverts, with today's first break
// current and in the players before (the next day's first break has the same index): a cue of it,
// a cue of a time it has no break at, a jump past its last break, and opening it. The cues that
// find no break still leave that day open, so its first break is current and held.
TEST_F(BreakTransport, MovingToAnotherDaysBreakHoldsThatBreaksAdverts) {
    ASSERT_TRUE(carts.AddCart("2001", 1.0, "Eggs"));
    loadSplits(1);
    writeDay(1, breakLines(1, "09:30:00", {{"1001", 1}, {"1002", 1}}) + QStringList{""} +
                    breakLines(1, "10:00:00", {{"1003", 1}}));
    writeDay(1, breakLines(1, "08:00:00", {{"2001", 1}}), nextDay());
    const struct {
        const char* name;
        std::function<bool()> move;
        bool moved;
    } cases[] = {
        {"cue of its first break",
         [&] {
             return splits.BreakCueSD(at("08:00:00", nextDay()), true, false, false, true, 0,
                                      false);
         },
         true},
        {"cue of a time without a break",
         [&] {
             return splits.BreakCueSD(at("09:00:00", nextDay()), true, false, false, true, 0,
                                      false);
         },
         false},
        {"jump past its last break",
         [&] {
             return splits.BreakCueSD(at("23:00:00", nextDay()), false, true, true, true, 0, false);
         },
         false},
        {"opening it", [&] { return splits.OpenLogFileByDate(nextDay()); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(splits.BreakCueSD(at("09:30:00"), true, true, false, false, 0, false));
        ASSERT_TRUE(splits.BreakCueInPlayers(false, 0));
        ASSERT_TRUE(engine->IsItemInPlayer("1002", 0));

        EXPECT_EQ(c.move(), c.moved);
        EXPECT_EQ(currentBreakOf(1), at("08:00:00", nextDay()));
        QStringList held;
        for (int i = 1; i <= split(1).CurrentBreak()->Count(); ++i)
            held.append(split(1).CurrentBreak()->Item(i)->CartReference());
        EXPECT_EQ(held, QStringList{"2001"});
        EXPECT_EQ(logPlayerOf(1).Status(), kStatusEmpty) << "today's adverts left the player";
        EXPECT_TRUE(splits.BreakCueInPlayers(false, 0));
        EXPECT_TRUE(engine->IsItemInPlayer("2001", 0));
        EXPECT_FALSE(engine->IsItemInPlayer("1001", 0));
    }
}

// A cue of a day without a log leaves no break of the day before; a cue of the first break of a
// day with a log then loads it and it plays.
TEST_F(BreakTransport, CueOfADayWithoutALogThenOfTheFirstBreakOfADayWithOne) {
    loadDays(1);
    EXPECT_FALSE(
        splits.BreakCueSD(at("10:00:00", nextDay() + 5), true, false, false, true, 0, false));
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 0);
    EXPECT_EQ(splits.GetCurrentBreakDate().Day, 0);

    EXPECT_TRUE(splits.BreakCueSD(at("09:30:00"), true, false, false, true, 0, false));
    EXPECT_EQ(currentBreakOf(1), at("09:30:00"));
    EXPECT_EQ(split(1).CurrentBreak()->Count(), 2);
    EXPECT_TRUE(splits.BreakPlay(false, 0));
    EXPECT_EQ(logPlayerOf(1).Status(), kStatusPlaying);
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
