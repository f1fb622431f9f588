/*
 * Tests how a split writes as-run reconcile records and error-log lines, and what becomes of
 * records the disk refuses. The ReconcileLog fixture loads one split with chain AB and an audio
 * HDOffset of 100. Its play helper builds play-log entries dated 15 November 2010. Records go into
 * AD101115.rec in the source folder, or into the destination file when a setting says so. A
 * refused record goes to AD101115.ERR beside it, and RecordProblem changes with a signal. Lines
 * the error log also refuses wait in an ErrorLogBacklog, which writes what it cannot hold, and
 * what is left at its end, to UnwrittenLines::PlaceFor the log's path.
 */
#include "ErrorLogBacklog.h"
#include "FileSizeLimit.h"
#include "SplitsFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UnwrittenLines.h"

#include <QSignalSpy>

namespace {

class ReconcileLog : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        // The HDOffset of 100 never shows in a record: cart 1234 is written as 1234.
        configureSplit(1, "AB", {{"Audio", "HDOffset", "100"}});
        ASSERT_TRUE(loadProfile(1));
        ASSERT_TRUE(QDir().mkpath(sourceFolder()));
    }
    cSplit& split() { return *splits.Split(1); }

    static PlayLogEntryPtr play(const char* cart, const char* title, const QTime& start,
                                float seconds, const char* reference) {
        auto entry = std::make_shared<FakeEngine::PlayLogEntry>();
        // The item's library title is not recorded; the record carries the entry's own title
        // instead.
        entry->item = std::make_shared<FakeEngine::HDItem>(cart, "Library Title", seconds);
        entry->title = title;
        // The start is whole seconds since midnight of 15 November 2010, so 06:00:05 gives 21605.
        entry->start =
            SDDateTime::fromDate(QDate(2010, 11, 15), start.msecsSinceStartOfDay() / 1000);
        entry->secondsPlayed = seconds;
        entry->scheduleReference = reference;
        return entry;
    }
    QString reconcileInSource() { return sourceFolder() + "/AD101115.rec"; }
};

TEST_F(ReconcileLog, RecordsHoldThePlayInTheirColumns) {
    ASSERT_TRUE(
        split().AppendToReconcile(play("1234", "Fresh Bread", QTime(6, 0, 5), 29.6f, "SCH1")));
    // Traced into the length column, 29.6 seconds shows as 30 and 30.5 also as 30. An empty
    // reference leaves the last column empty after its bar.
    ASSERT_TRUE(split().AppendToReconcile(play("TSTRETCH", "Second", QTime(6, 0, 35), 30.5f, "")));
    const QStringList records = readLines(reconcileInSource());
    // Columns: 1-8 time, 10-13 chain, 15-22 cart (no offset), 24-53 title, 55-58 length, 60- ref.
    EXPECT_EQ(records,
              (QStringList{"06:00:05|AB  |    1234|Fresh Bread                   |  30|SCH1",
                           "06:00:35|AB  |TSTRETCH|Second                        |  30|"}));
}

TEST_F(ReconcileLog, FileFollowsTheSettingAndThePresentDay) {
    // With this setting, records go to the split's destination reconcile file for the play's day,
    // and none go to the source folder.
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    ASSERT_TRUE(split().AppendToReconcile(play("1", "One", QTime(23, 59, 50), 5, "")));
    // Past midnight the clock's day moves on, so the 00:00:05 play lands in the next day's file,
    // one record in each.
    Clock::setNow(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 10)));
    ASSERT_TRUE(split().AppendToReconcile(play("2", "Two", QTime(0, 0, 5), 5, "")));
    EXPECT_EQ(readLines(split().GetDestLogFileName(logDay(), true)).size(), 1);
    EXPECT_EQ(readLines(split().GetDestLogFileName(logDay() + 1, true)).size(), 1)
        << "plays after midnight go to the next day's file";
    EXPECT_FALSE(QFileInfo::exists(reconcileInSource()));
}

TEST_F(ReconcileLog, OnlyPlaysInTheCartRangeAreRecorded) {
    splits.Settings().SetLogFilesRecAudioStartRef("1000");
    splits.Settings().SetLogFilesRecAudioEndRef("1999");
    // Cart 2500 lies outside 1000 to 1999, so this gives false and the file is not even created.
    EXPECT_FALSE(split().AppendToReconcile(play("2500", "Outside", QTime(6, 0), 5, "")));
    EXPECT_FALSE(QFileInfo::exists(reconcileInSource()));
    EXPECT_TRUE(split().AppendToReconcile(play("1500", "Inside", QTime(6, 0), 5, "")));
    EXPECT_EQ(readLines(reconcileInSource()).size(), 1);
}

TEST_F(ReconcileLog, PlaysWithoutAnItemAreNotRecorded) {
    // A null entry and an entry without an item both give false and write nothing.
    EXPECT_FALSE(split().AppendToReconcile(nullptr));
    auto empty = std::make_shared<FakeEngine::PlayLogEntry>();
    EXPECT_FALSE(split().AppendToReconcile(empty));
    EXPECT_FALSE(QFileInfo::exists(reconcileInSource()));
}

TEST_F(ReconcileLog, UnwritableReconcileFileGivesFalse) {
    // A folder standing at the file's path makes the write fail.
    ASSERT_TRUE(QDir().mkpath(reconcileInSource())); // a folder in its place
    EXPECT_FALSE(split().AppendToReconcile(play("1", "One", QTime(6, 0), 5, "")));
}

// A full disk (a file-size cap) takes part of a record: it must not stay to be glued to the next.
TEST_F(ReconcileLog, ARecordThatDoesNotFitIsCutOffAgainAndReported) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(split().AppendToReconcile(play("1000", "Earlier", QTime(9, 0, i), 5, "")));
    const QByteArray before = TestFiles::read(reconcileInSource());
    QSignalSpy changed(&splits, &cSplits::RecordProblemChanged);
    {
        // The cap is ten bytes past the present size, fewer than one record needs, so the write is
        // cut short; the cap ends with this block.
        const FileSizeLimit nearlyFull(before.size() + 10);
        EXPECT_FALSE(split().AppendToReconcile(play("1001", "Lost", QTime(10, 0), 5, "")));
    }
    // The part that did get in is taken off again, leaving the file byte for byte as before.
    EXPECT_EQ(TestFiles::read(reconcileInSource()), before);
    // One signal comes as the problem is set; the second, checked below, comes as it clears.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(splits.RecordProblem().contains("File too large"))
        << splits.RecordProblem().toStdString();
    // The record is kept in the error log beside the reconcile file.
    const QStringList errors = readLines(sourceFolder() + "/AD101115.ERR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Problem writing the reconcile record ("))
        << errors[0].toStdString();
    // The error line ends with the record itself, in the same padded columns as in the reconcile
    // file.
    EXPECT_TRUE(
        errors[0].endsWith("): 10:00:00|AB  |    1001|Lost                          |   5|"))
        << errors[0].toStdString();

    // With room again the next record stands on a line of its own, and the problem is over.
    ASSERT_TRUE(split().AppendToReconcile(play("1002", "Next", QTime(10, 0, 5), 5, "")));
    const QStringList records = readLines(reconcileInSource());
    // Five earlier records plus the new one: the lost record left nothing behind.
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records.last(), "10:00:05|AB  |    1002|Next                          |   5|");
    EXPECT_TRUE(splits.RecordProblem().isEmpty());
    EXPECT_EQ(changed.size(), 2);
}

// A played cart longer than a record's cart field is not recorded as another cart: the play
// goes whole into the error log, the status says so, and the next record clears it.
TEST_F(ReconcileLog, ACartTooLongForTheRecordIsKeptWholeInTheErrorLogAndSaid) {
    ASSERT_TRUE(split().AppendToReconcile(play("12345678", "Eight", QTime(9, 0), 5, "")));
    QSignalSpy changed(&splits, &cSplits::RecordProblemChanged);
    // Nine characters exceed the eight-character cart field, so the record is refused rather than
    // written as another cart.
    EXPECT_FALSE(split().AppendToReconcile(play("123456789", "Nine", QTime(9, 1), 29.6f, "S9")));
    EXPECT_EQ(readLines(reconcileInSource()),
              QStringList{line("09:00:00", "AB", "12345678", "Eight", 5)});
    // In the error log the play keeps its raw fields, separated by bars without padding. The
    // length stays 29.6, unrounded, and the reference S9 is kept.
    EXPECT_EQ(readLines(sourceFolder() + "/AD101115.ERR"),
              QStringList{"Problem writing the reconcile record (cart 123456789 cannot be "
                          "recorded: a log line holds a cart of at most 8 characters): "
                          "09:01:00|AB|123456789|Nine|29.6|S9"});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(splits.RecordProblem().contains("cart 123456789"))
        << splits.RecordProblem().toStdString();
    ASSERT_TRUE(split().AppendToReconcile(play("1002", "Next", QTime(9, 2), 5, "")));
    // The next record that goes in clears the problem.
    EXPECT_TRUE(splits.RecordProblem().isEmpty());
}

// With the error log on the same full disk, the refused records wait in memory, the status
// counts them, and once the disk takes them again they go into the error log in their order,
// before the next record goes into the reconcile file.
TEST_F(ReconcileLog, RecordsTheErrorLogCannotTakeEitherWaitAndGoInOnceThereIsRoom) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(split().AppendToReconcile(play("1000", "Earlier", QTime(9, 0, i), 5, "")));
    const QByteArray before = TestFiles::read(reconcileInSource());
    const QString errorLog = sourceFolder() + "/AD101115.ERR";
    QSignalSpy changed(&splits, &cSplits::RecordProblemChanged);
    {
        const FileSizeLimit full(40); // neither the reconcile file nor an error log line fits
        for (int i = 1; i <= 3; ++i)
            EXPECT_FALSE(split().AppendToReconcile(
                play(QByteArray::number(2000 + i).constData(), "Refused", QTime(10, 0, i), 5, "")));
        // The collection and its one split both count the three refused records.
        EXPECT_EQ(splits.WaitingErrorLogLines(), 3);
        EXPECT_EQ(split().WaitingErrorLogLines(), 3);
    }
    EXPECT_EQ(TestFiles::read(reconcileInSource()), before);
    EXPECT_TRUE(TestFiles::read(errorLog).isEmpty()) << "nothing cut off in the error log";
    // The status may change more than once per refused record, so only a lower bound is checked.
    EXPECT_GE(changed.size(), 3);

    // With the cap gone, this call first writes the three waiting lines, 2001 to 2003 in order,
    // and then its own record.
    ASSERT_TRUE(split().AppendToReconcile(play("3000", "Room again", QTime(10, 1), 5, "")));
    const QStringList errors = readLines(errorLog);
    ASSERT_EQ(errors.size(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(errors[i - 1].endsWith(
            line(QStringLiteral("10:00:0%1").arg(i).toLatin1().constData(), "AB",
                 QByteArray::number(2000 + i).constData(), "Refused", 5)))
            << errors[i - 1].toStdString();
    EXPECT_EQ(readLines(reconcileInSource()).last(),
              line("10:01:00", "AB", "3000", "Room again", 5));
    EXPECT_EQ(splits.WaitingErrorLogLines(), 0);
    EXPECT_TRUE(splits.RecordProblem().isEmpty());
}

// Memory holds a bounded number of waiting lines: the line past it sends them all, in their
// order, where the account can write; the next lines wait again.
TEST(ErrorLogBacklog, LinesPastWhatMemoryHoldsGoWhereTheAccountCanWrite) {
    const QString folder = TestEnvironment::dataRoot() + "/not there yet";
    const QString errorLog = folder + "/AD101115.ERR";
    ErrorLogBacklog backlog;
    QByteArray expected;
    // Standard error is captured only to keep the notice about kept lines out of the test output.
    testing::internal::CaptureStderr();
    for (qsizetype i = 0; i <= ErrorLogBacklog::kMaxLines + 5; ++i) {
        if (i <= ErrorLogBacklog::kMaxLines)
            expected += QByteArray::number(i) + "\r\n";
        EXPECT_FALSE(backlog.Append(errorLog, QString::number(i), i == 0));
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(backlog.KeptAside(), ErrorLogBacklog::kMaxLines + 1);
    EXPECT_EQ(backlog.Waiting(), 5);
    EXPECT_TRUE(TestFiles::read(UnwrittenLines::PlaceFor(errorLog)) == expected);
    const UnwrittenLines::Kept kept = UnwrittenLines::KeptSoFar().last();
    EXPECT_EQ(kept.Path, errorLog);
    EXPECT_EQ(kept.Lines, ErrorLogBacklog::kMaxLines + 1);
    EXPECT_EQ(kept.Records, 1);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Once the folder exists, WriteWaiting writes the five waiting lines, starting with N+1.
    EXPECT_TRUE(backlog.WriteWaiting());
    const QStringList lines = SplitsFixture::readLines(errorLog);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.first(), QString::number(ErrorLogBacklog::kMaxLines + 1));
}

// The end of a split's backlog: what the disk still refuses is kept whole where the account
// can write, at the error log's own path below its state folder, its records counted, and
// standard error says where.
TEST(ErrorLogBacklog, LinesStillRefusedAtTheEndGoWhereTheAccountCanWrite) {
    const QString errorLog = TestEnvironment::dataRoot() + "/no such folder/AD101115.ERR";
    const QString otherLog = TestEnvironment::dataRoot() + "/no such folder/AD101116.ERR";
    std::string said;
    {
        // The backlog lives only in this block, so leaving it is the backlog's end; standard error
        // is captured just before, to catch what it says then.
        ErrorLogBacklog backlog;
        // True marks an as-run record and "a problem" is not one. This log ends with 2 lines and 1
        // record, the other log with 2 lines and 2 records.
        EXPECT_FALSE(backlog.Append(errorLog, "record one", true));
        EXPECT_FALSE(backlog.Append(errorLog, "a problem"));
        EXPECT_FALSE(backlog.Append(otherLog, "record two", true));
        EXPECT_FALSE(backlog.Append(otherLog, "record three", true));
        testing::internal::CaptureStderr();
    }
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(TestFiles::read(UnwrittenLines::PlaceFor(errorLog)), "record one\r\na problem\r\n");
    EXPECT_EQ(TestFiles::read(UnwrittenLines::PlaceFor(otherLog)),
              "record two\r\nrecord three\r\n");
    for (const auto& [log, counted] :
         {std::pair{errorLog,
                    QStringLiteral("2 lines meant for '%1' (1 as-run records among them)")},
          std::pair{otherLog,
                    QStringLiteral("2 lines meant for '%1' (2 as-run records among them)")}})
        EXPECT_NE(
            said.find((counted.arg(log) + " could not be written there; they were written to '" +
                       UnwrittenLines::PlaceFor(log) + "'")
                          .toStdString()),
            std::string::npos)
            << said;
    const QList<UnwrittenLines::Kept> kept = UnwrittenLines::KeptSoFar();
    ASSERT_GE(kept.size(), 2);
    // The summary over the last two kept entries adds their records, 1 + 2 = 3, and says where the
    // lines went.
    const QString summary = UnwrittenLines::Summary(kept.mid(kept.size() - 2));
    EXPECT_TRUE(summary.startsWith("3 as-run records could not be written where they belong."))
        << summary.toStdString();
    EXPECT_TRUE(summary.contains("went to '" + UnwrittenLines::PlaceFor(otherLog) + "'"))
        << summary.toStdString();
}

TEST_F(ReconcileLog, ErrorLogLinesStandBesideTheReconcileFile) {
    // Each WriteToErrorLog call gives one line, in call order, in the error log beside the source
    // reconcile file.
    split().WriteToErrorLog("[Code:E2]Problem checking File Date/Time Stamp during "
                            "CheckForNewLogFile");
    split().WriteToErrorLog("second line");
    EXPECT_EQ(readLines(sourceFolder() + "/AD101115.ERR"),
              (QStringList{"[Code:E2]Problem checking File Date/Time Stamp during "
                           "CheckForNewLogFile",
                           "second line"}));
    // Moving records to the local folder moves the error log too, into the profile's Split 1
    // LogFiles folder, which then holds only the new line.
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    split().WriteToErrorLog("in the local folder");
    EXPECT_EQ(readLines(profileFolder() + "/Split 1 LogFiles/AD101115.ERR"),
              QStringList{"in the local folder"});
}

} // namespace
