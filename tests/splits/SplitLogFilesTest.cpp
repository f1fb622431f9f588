/*
 * Exercises copying a day's advert log from the shared source folder into each split's local
 * folder, and reading that copy into breaks. The fixture writes one mixed source log for the
 * fixture's day. The cases then check file names built from split settings, the normalised copy,
 * the chain filter and break keys, and break times found across splits. They also check when a
 * check copies again, reads again, or declines because the log plays, a copy runs, or the source
 * is still being written or grows. Progress signals and the error log left by a copy that cannot
 * be put in place are covered as well.
 */
#include "SplitsFixture.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <algorithm>

#include <filesystem>
#include <functional>

namespace {

// Two splits on one source folder: split 1 plays chain AB, split 2 chain CD. The source log
// of the fixture's day mixes both chains, older layouts, a blank line inside a break and two
// separate breaks of split 1 at 10:00:00.
class SplitLogFiles : public SplitsFixture {
protected:
    // Split 1 keeps its default players 1 and 2 while split 2 is set to 4 and 5, so the log
    // players do not clash and the load succeeds without a dialog.
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "AB");
        configureSplit(2, "CD",
                       {{"AudioSettings", "LogPlayer", "4"},
                        {"AudioSettings", "CartGroupPrimaryPlayer", "5"}});
        ASSERT_TRUE(loadProfile(2));
        writeSource(logDay(), kSourceLines);
    }

    static QString sourceLog(std::int32_t day) {
        // Source logs are named AD plus the day as yyMMdd, matching the prefix the fixture
        // configures and the default date format.
        return sourceFolder() + QStringLiteral("/AD%1.log").arg(dayText(day));
    }
    static QString dayText(std::int32_t day) {
        return SDDateTime{day, 0}.date().toString(QStringLiteral("yyMMdd"));
    }
    void writeSource(std::int32_t day, const QStringList& lines,
                     const QDateTime& modified = settled()) {
        // The modification time defaults to a settled one, ten minutes before the clock, so the
        // copy is not held back as still being written.
        writeLines(sourceLog(day), lines);
        TestFiles::setModified(sourceLog(day), modified);
    }
    cSplit& split(int number) { return *splits.Split(number); }
    // The local copy path for the fixture's day, as the split itself computes it.
    QString localCopy(int number) { return split(number).GetDestLogFileName(logDay(), false); }

    static QStringList breakKeys(const cSplit& split) {
        QStringList keys;
        // Break keys are numbered from 1, and an empty key ends the list.
        for (std::int16_t i = 1; !split.GetBreakKey(i).isEmpty(); ++i)
            keys.append(split.GetBreakKey(i));
        return keys;
    }
    static QStringList cartsOf(cSplit& split, std::int16_t index) {
        QStringList carts;
        // GetBreak may return nothing, and then no carts are listed.
        const LogItemsPtr items = split.GetBreak(index, 0, true);
        for (int i = 1; items && i <= items->Count(); ++i)
            carts.append(items->Item(i)->CartReference());
        return carts;
    }

    // Ten lines, the blank included; the copy turns them into nine log lines and five separating
    // empty lines, fourteen in all, a count later cases rely on.
    const QStringList kSourceLines{
        line("06:00:00", "AB", "1001", "Bread", 30, "R1"),
        line("06:00:00", "CD", "2001", "Milk", 20, "R2"),
        QStringLiteral("   "), // blank: dropped, and it does not split the break
        line("06:00:00", "AB", "1002", "Cheese", 30, "R3"),
        // The short layout, as older schedulers write it.
        QStringLiteral("06:15|CD  |2002|Short Layout Title            | 20|R4"),
        line("06:30:00", "AB", "1003", "Butter", 40, "R5"),
        line("06:30:00", "cd", "2003", "Small Letters", 15, "R6"),
        line("10:00:00", "AB", "1004", "Jam", 10, "R7"),
        line("10:00:30", "CD", "2004", "Tea", 10, "R8"),
        line("10:00:00", "AB", "1005", "Honey", 10, "R9"),
    };
};

TEST_F(SplitLogFiles, FileNamesFollowTheSplitSettings) {
    // Names are prefix, date, suffix and extension; the source name adds the source folder and the
    // destination name the split's local folder.
    cSplit& s = split(1);
    s.SetLogFileSuffix("_S1");
    EXPECT_EQ(s.GetLogFileName(logDay(), false), "AD101115_S1.log");
    EXPECT_EQ(s.GetLogFileName(logDay(), true), "AD101115_S1.rec");
    EXPECT_EQ(s.GetSourceLogFileName(logDay(), false), sourceFolder() + "/AD101115_S1.log");
    EXPECT_EQ(s.GetDestLogFileName(logDay(), true),
              profileFolder() + "/Split 1 LogFiles/AD101115_S1.rec");
    const struct {
        const char* pattern;
        const char* name;
    } cases[] = {{"yyyymmdd", "AD20101115_S1.log"},
                 {"ddmmyy", "AD151110_S1.log"},
                 {"YYMMDD", "AD101115_S1.log"},
                 {"dd-mmm", "AD15-Nov_S1.log"}};
    // The date format is matched without regard to case, and mmm gives the month's short name.
    for (const auto& c : cases) {
        s.SetLogFileDateFormat(c.pattern);
        EXPECT_EQ(s.GetLogFileName(logDay(), false), c.name) << c.pattern;
    }
    s.SetLogSourceDirectory("");
    EXPECT_EQ(s.GetSourceLogFileName(logDay(), false), "") << "no folder, no file";
}

TEST_F(SplitLogFiles, CopyIsNormalisedWithOneEmptyLineBetweenBreaks) {
    ASSERT_TRUE(split(1).OpenLogFileByDate(logDay()));
    const QStringList expected{
        kSourceLines[0],
        kSourceLines[1],
        kSourceLines[3],
        "",
        line("06:15:00", "CD", "2002", "Short Layout Title", 20, "R4"),
        "",
        kSourceLines[5],
        kSourceLines[6],
        "",
        kSourceLines[7],
        "",
        kSourceLines[8],
        "",
        kSourceLines[9],
    };
    EXPECT_EQ(readLines(localCopy(1)), expected);
    // After opening, the current log file is the local copy.
    EXPECT_EQ(split(1).CurrentLogFileName(), localCopy(1));
}

TEST_F(SplitLogFiles, EightBitTitlesAreCopiedByteForByte) {
    const char* title = "Crème Brûlée £5";
    writeSource(logDay(), {line("06:00:00", "AB", "1001", title, 30, "R1")});
    ASSERT_TRUE(split(1).OpenLogFileByDate(logDay()));

    QFile source(sourceLog(logDay()));
    QFile copy(localCopy(1));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Copy and source match byte for byte, while the title read from the copy equals the UTF-8
    // decoding of the title.
    EXPECT_EQ(copy.readAll(), source.readAll());
    const LogItemsPtr items = split(1).GetBreak(1, 0, true);
    ASSERT_TRUE(items && items->Count() == 1);
    EXPECT_EQ(items->Item(1)->Title(), QString::fromUtf8(title));
}

TEST_F(SplitLogFiles, EachSplitKeepsItsOwnChainUnderTimeKeys) {
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(split(i).OpenLogFileByDate(logDay()));

    // Split 1 gets four breaks: the CD line and the blank at 06:00 do not separate 1001 from 1002,
    // while split 2's 10:00:30 line between the two 10:00:00 lines makes two breaks, keyed 001 and
    // 002 at the same time.
    EXPECT_EQ(breakKeys(split(1)), (QStringList{"06:00:00-001-001", "06:30:00-001-001",
                                                "10:00:00-001-001", "10:00:00-002-001"}));
    EXPECT_EQ(cartsOf(split(1), 1), (QStringList{"1001", "1002"}));
    EXPECT_EQ(cartsOf(split(1), 3), QStringList{"1004"});
    EXPECT_EQ(cartsOf(split(1), 4), QStringList{"1005"});

    EXPECT_EQ(breakKeys(split(2)), (QStringList{"06:00:00-001-001", "06:15:00-001-001",
                                                "06:30:00-001-001", "10:00:30-001-001"}));
    EXPECT_EQ(cartsOf(split(2), 3), QStringList{"2003"}) << "a chain in small letters is CD";

    // Opening a day directly cues its first break, 06:00:00, which is 21600 seconds.
    EXPECT_EQ(split(1).GetCurrentBreakDate(), (SDDateTime{logDay(), 21600}));
    EXPECT_EQ(split(1).GetCurrentBreakIndex(), 1);
    EXPECT_EQ(split(1).GetBreakIndexByTime(36000), 3) << "the first of the two";
    // A time of 36000 finds break 3 as the first break at that time and break 4 as the last.
    float latest = 36000;
    EXPECT_EQ(split(1).GetLastBreakIndexByTime(latest), 4) << "the second of the two";
}

TEST_F(SplitLogFiles, ChainCodeSettingIsComparedInCapitals) {
    // The setting is capitalised before comparison, so "cd" takes both the CD and the cd lines.
    split(2).SetLogTXChainCode("cd");
    ASSERT_TRUE(split(2).OpenLogFileByDate(logDay()));
    EXPECT_EQ(cartsOf(split(2), 1), QStringList{"2001"});
    EXPECT_EQ(cartsOf(split(2), 3), QStringList{"2003"});
    // With no chain code every line is read, so break 1 holds all three 06:00 lines.
    split(2).SetLogTXChainCode("");
    ASSERT_TRUE(split(2).OpenLogFileByDate(logDay()));
    EXPECT_EQ(cartsOf(split(2), 1), (QStringList{"1001", "2001", "1002"})) << "no chain: all";
}

TEST_F(SplitLogFiles, BreakTimesAreFoundAcrossTheSplits) {
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(split(i).OpenLogFileByDate(logDay()));
    // Times are seconds into the day and the search spans both splits: at 22200 (06:10) the first
    // break at or after is split 2's 06:15 (22500), and the last at or before is 06:00 (21600); -1
    // means none in that direction.
    const struct {
        float time;
        float first;
        float last;
    } cases[] = {
        {22200, 22500, 21600}, // 06:10: split 2's 06:15 / split 1's and 2's 06:00
        {22500, 22500, 22500}, // exactly on a break
        {23400, 23400, 23400}, // 06:30 is on both splits
        {36001, 36030, 36000}, // between split 1's 10:00 and split 2's 10:00:30
        {39600, -1, 36030},    // 11:00: nothing later
        {0, 21600, -1},        // nothing earlier
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(splits.GetFirstBreakTimeByTime(c.time), c.first) << c.time;
        EXPECT_FLOAT_EQ(splits.GetLastBreakTimeByTime(c.time), c.last) << c.time;
    }
}

TEST_F(SplitLogFiles, NewerSourceIsCopiedAgainAndASameAgedOneIsNot) {
    cSplit& s = split(1);
    ASSERT_TRUE(s.OpenLogFileByDate(logDay()));
    // Local copy and changed source get the same modification time, so the source is not newer.
    const QDateTime copied = settled();
    TestFiles::setModified(localCopy(1), copied);
    QStringList changed = kSourceLines;
    changed.append(line("11:00:00", "AB", "1006", "Added", 10));
    writeSource(logDay(), changed, copied);
    QSignalSpy breakChanges(&s, &cSplit::CurrentBreakChanged);

    EXPECT_FALSE(s.CheckForUpdatedLogFile(true, false)) << "same age";
    EXPECT_EQ(readLines(localCopy(1)).size(), 14);
    EXPECT_EQ(breakChanges.count(), 0);

    // The second break is current; the newer log brings a break in front of it.
    float time = 23400;
    // Cues the 06:30 break at 23400 seconds, which is break 2 before the new log.
    ASSERT_TRUE(s.BreakCueSD({logDay(), time}, true, true, false));
    QStringList withEarlier = kSourceLines;
    withEarlier.prepend(line("05:00:00", "AB", "1000", "Early", 10));
    // A source a minute newer than the copy is copied and read again.
    writeSource(logDay(), withEarlier, copied.addSecs(60));
    EXPECT_TRUE(s.CheckForUpdatedLogFile(true, false));
    EXPECT_EQ(readLines(localCopy(1)).first(), withEarlier.first());
    EXPECT_EQ(breakKeys(s).first(), "05:00:00-001-001") << "read in again";
    EXPECT_EQ(s.GetCurrentBreakDate(), (SDDateTime{logDay(), 23400}))
        << "the break cued before is cued again";
    // The current break is found again by its time and is now third, after the 05:00 and 06:00
    // breaks.
    EXPECT_EQ(s.GetCurrentBreakIndex(), 3) << "at its place in the new file";
    EXPECT_EQ(s.CurrentBreak()->Item(1)->CartReference(), "1003");
}

TEST_F(SplitLogFiles, LogReadInLaterCuesTheFirstBreakAfterTheClock) {
    cSplit& s = split(1);
    TestFiles::setModified(sourceLog(logDay()),
                           Clock::now()); // still being written: not copied yet
    // A source modified at the clock counts as still being written, so opening fails and nothing
    // is cued.
    EXPECT_FALSE(s.OpenLogFileByDate(logDay()));
    TestFiles::setModified(sourceLog(logDay()), settled());
    // Read in at the check, the log is cued at the first break at or after the clock.
    EXPECT_TRUE(s.CheckForUpdatedLogFile(true, false));
    // No break was cued: the first one at or after 09:00 is split 1's first 10:00:00.
    EXPECT_EQ(s.GetCurrentBreakDate(), (SDDateTime{logDay(), 36000}));
    EXPECT_EQ(s.GetCurrentBreakIndex(), 3);
}

TEST_F(SplitLogFiles, CheckWithoutReadingAndTheNextDay) {
    const std::int32_t tomorrow = logDay() + 1;
    writeSource(tomorrow, {line("05:00:00", "AB", "3001", "Tomorrow", 10)});
    ASSERT_TRUE(split(1).OpenLogFileByDate(logDay()));
    // Opening a day also copies the next day's source when there is one.
    EXPECT_EQ(readLines(split(1).GetDestLogFileName(tomorrow, false)),
              QStringList{line("05:00:00", "AB", "3001", "Tomorrow", 10)})
        << "the next day's log is copied too";

    TestFiles::setModified(localCopy(1), settled());
    writeSource(logDay(), {line("07:00:00", "AB", "1", "Only", 10)}, settled().addSecs(120));
    // With false as first argument the newer source is copied but not read, so the four breaks
    // read before remain.
    EXPECT_TRUE(split(1).CheckForUpdatedLogFile(false, false));
    EXPECT_EQ(breakKeys(split(1)).size(), 4) << "copied, not read";
}

TEST_F(SplitLogFiles, NothingIsCheckedWhileTheLogPlaysOrACopyRuns) {
    ASSERT_TRUE(split(1).OpenLogFileByDate(logDay()));
    TestFiles::setModified(localCopy(1), settled());
    writeSource(logDay(), {line("07:00:00", "AB", "1", "Only", 10)}, settled().addSecs(120));
    // While split 1's log player plays, the check declines.
    players.player(1).status = PlayerCodes::kStatusPlaying;
    EXPECT_FALSE(split(1).CheckForUpdatedLogFile(true, false));
    players.player(1).status = PlayerCodes::kStatusEmpty;
    // A copy marked as in progress also makes the check decline.
    split(1).SetLogCopyInProgress(true);
    EXPECT_FALSE(split(1).CheckForUpdatedLogFile(true, false));
    split(1).SetLogCopyInProgress(false);
    // Neither declined check touched the copy, which still has its fourteen lines.
    EXPECT_EQ(readLines(localCopy(1)).size(), 14);
    EXPECT_TRUE(split(1).CheckForUpdatedLogFile(true, false));
}

TEST_F(SplitLogFiles, ProgressRisesToAHundredWhileTheCopyRuns) {
    cSplit& s = split(1);
    QStringList events;
    QList<int> progress;
    // Signals are recorded in order; the progress handler also checks that the copy flag is raised
    // on both the split and the collection while progress is reported.
    QObject::connect(&s, &cSplit::ImportingLogFileStart, [&] { events.append("start"); });
    QObject::connect(&s, &cSplit::ImportingLogFileProgress, [&](int value) {
        progress.append(value);
        EXPECT_TRUE(s.LogCopyInProgress());
        EXPECT_TRUE(splits.LogCopyInProgress());
    });
    QObject::connect(&s, &cSplit::ImportingLogFileFinish, [&] { events.append("finish"); });
    ASSERT_TRUE(s.OpenLogFileByDate(logDay()));
    EXPECT_EQ(events, (QStringList{"start", "finish"}));
    // One progress value arrives per source line, the blank line included, starting at 0 and never
    // falling.
    ASSERT_EQ(progress.size(), kSourceLines.size());
    EXPECT_EQ(progress.first(), 0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.last(), 100);
    EXPECT_FALSE(s.LogCopyInProgress());
}

// A day of many lines raises each percentage once, and both splits copying it in one check
// see the same progress and write the same copy.
TEST_F(SplitLogFiles, ProgressOfALongLogIsRaisedOncePerPercentage) {
    // 3000 lines alternating AB and CD, all at 07:00:00, so each split reads one break and the
    // copy has no separating empty lines.
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(line("07:00:00", i % 2 == 0 ? "AB" : "CD", "1", "Many", 5));
    writeSource(logDay(), lines);
    QList<int> progress[2];
    for (int n = 1; n <= 2; ++n)
        QObject::connect(&split(n), &cSplit::ImportingLogFileProgress,
                         [&progress, n](int value) { progress[n - 1].append(value); });
    // The collection opens the day for both splits in one call.
    ASSERT_TRUE(splits.OpenLogFileByDate(logDay()));
    // With 3000 lines each percentage is reported at most once, so between 91 and 101 values
    // arrive.
    EXPECT_GT(progress[0].size(), 90);
    EXPECT_LE(progress[0].size(), 101);
    // adjacent_find with greater_equal finds any pair where a value does not rise; finding none
    // means the values strictly rise.
    EXPECT_TRUE(std::adjacent_find(progress[0].begin(), progress[0].end(),
                                   std::greater_equal<int>()) == progress[0].end())
        << "rising, each value once";
    EXPECT_EQ(progress[1], progress[0]);
    EXPECT_EQ(readLines(localCopy(2)), readLines(localCopy(1)));
    EXPECT_EQ(readLines(localCopy(1)).size(), 3000);
    EXPECT_EQ(cartsOf(split(1), 1).size(), 1500);
}

TEST_F(SplitLogFiles, SourceStillBeingWrittenIsTriedAgainAtTheNextCheck) {
    // Half a second before the clock still counts as being written.
    TestFiles::setModified(sourceLog(logDay()), Clock::now().addMSecs(-500));
    QSignalSpy finished(&split(1), &cSplit::ImportingLogFileFinish);
    EXPECT_FALSE(split(1).OpenLogFileByDate(logDay()));
    EXPECT_FALSE(QFileInfo::exists(localCopy(1)));
    // The finish signal is still raised once and the flag is lowered, with no copy and no message
    // box.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(split(1).LogCopyInProgress());
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty()) << "no message box";

    TestFiles::setModified(sourceLog(logDay()), settled());
    EXPECT_TRUE(split(1).CheckForUpdatedLogFile(true, false));
    EXPECT_EQ(readLines(localCopy(1)).size(), 14);
}

TEST_F(SplitLogFiles, SourceThatGrowsDuringTheCopyIsTriedAgain) {
    cSplit& s = split(1);
    bool appended = false;
    // On the first progress report a line is appended to the source, so the file grows during the
    // copy; that copy is not kept and the open fails.
    QObject::connect(&s, &cSplit::ImportingLogFileProgress, [&](int) {
        if (appended)
            return;
        appended = true;
        QFile source(sourceLog(logDay()));
        ASSERT_TRUE(source.open(QIODevice::Append));
        source.write(line("12:00:00", "AB", "1", "Late", 5).toLatin1() + "\r\n");
    });
    EXPECT_FALSE(s.OpenLogFileByDate(logDay()));
    EXPECT_FALSE(QFileInfo::exists(localCopy(1)));
    EXPECT_TRUE(s.CheckForUpdatedLogFile(true, false)) << "copied whole at the next check";
    EXPECT_EQ(readLines(localCopy(1)).last(), line("12:00:00", "AB", "1", "Late", 5));
}

TEST_F(SplitLogFiles, CopyThatCannotBePutInPlaceKeepsWhatIsThereAndSaysSo) {
    cSplit& s = split(1);
    // A folder where the local copy should be: the finished copy cannot replace it.
    ASSERT_TRUE(QDir().mkpath(localCopy(1) + "/kept"));
    // The folder is dated thirty years back so the source counts as newer and a copy is attempted.
    std::filesystem::last_write_time(localCopy(1).toStdString(),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(24 * 365 * 30));
    // Set as the current log file, the folder is what the check compares against.
    s.SetCurrentLogFileName(localCopy(1));
    EXPECT_FALSE(s.CheckForUpdatedLogFile(false, false));
    EXPECT_TRUE(QFileInfo(localCopy(1) + "/kept").isDir());
    EXPECT_TRUE(
        QDir(QFileInfo(localCopy(1)).absolutePath()).entryList({"*.TMP"}, QDir::Files).isEmpty())
        << "no temporary file left";
    // The error log sits in the source folder, named with the day like the logs but with the ERR
    // extension.
    const QString errorLog = sourceFolder() + "/AD101115.ERR";
    const QStringList errors = readLines(errorLog);
    ASSERT_EQ(errors.size(), 1);
    // The single error line starts with an error code and names CopyNewLogFile.
    EXPECT_TRUE(errors[0].startsWith("[Code:E")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("CopyNewLogFile")) << errors[0].toStdString();
    EXPECT_FALSE(s.LogCopyInProgress());
}

TEST_F(SplitLogFiles, MissingOrEmptySourceCopiesNothing) {
    // Both an empty source and no source at all fail to open and leave no local copy.
    writeLines(sourceLog(logDay()), {});
    EXPECT_FALSE(split(1).OpenLogFileByDate(logDay()));
    QFile::remove(sourceLog(logDay()));
    EXPECT_FALSE(split(1).OpenLogFileByDate(logDay()));
    EXPECT_FALSE(QFileInfo::exists(localCopy(1)));
    // No break is cued, so the second is -1, while the current log file name is still set to the
    // local copy.
    EXPECT_EQ(split(1).GetCurrentBreakDate(), (SDDateTime{logDay(), -1}));
    EXPECT_EQ(split(1).CurrentLogFileName(), localCopy(1));
}

} // namespace
