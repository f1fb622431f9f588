#include "FileSizeLimit.h"
#include "SplitsFixture.h"
#include "TestFiles.h"

#include <QSignalSpy>

namespace {

class ReconcileLog : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "AB", {{"Audio", "HDOffset", "100"}});
        ASSERT_TRUE(loadProfile(1));
        ASSERT_TRUE(QDir().mkpath(sourceFolder()));
    }
    cSplit& split() { return *splits.Split(1); }

    static PlayLogEntryPtr play(const char* cart, const char* title, const QTime& start,
                                float seconds, const char* reference) {
        auto entry = std::make_shared<FakeEngine::PlayLogEntry>();
        entry->item = std::make_shared<FakeEngine::HDItem>(cart, "Library Title", seconds);
        entry->title = title;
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
    ASSERT_TRUE(split().AppendToReconcile(play("TSTRETCH", "Second", QTime(6, 0, 35), 30.5f, "")));
    const QStringList records = readLines(reconcileInSource());
    // Columns: 1-8 time, 10-13 chain, 15-22 cart (no offset), 24-53 title, 55-58 length, 60- ref.
    EXPECT_EQ(records,
              (QStringList{"06:00:05|AB  |    1234|Fresh Bread                   |  30|SCH1",
                           "06:00:35|AB  |TSTRETCH|Second                        |  30|"}));
}

TEST_F(ReconcileLog, FileFollowsTheSettingAndThePresentDay) {
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    ASSERT_TRUE(split().AppendToReconcile(play("1", "One", QTime(23, 59, 50), 5, "")));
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
    EXPECT_FALSE(split().AppendToReconcile(play("2500", "Outside", QTime(6, 0), 5, "")));
    EXPECT_FALSE(QFileInfo::exists(reconcileInSource()));
    EXPECT_TRUE(split().AppendToReconcile(play("1500", "Inside", QTime(6, 0), 5, "")));
    EXPECT_EQ(readLines(reconcileInSource()).size(), 1);
}

TEST_F(ReconcileLog, PlaysWithoutAnItemAreNotRecorded) {
    EXPECT_FALSE(split().AppendToReconcile(nullptr));
    auto empty = std::make_shared<FakeEngine::PlayLogEntry>();
    EXPECT_FALSE(split().AppendToReconcile(empty));
    EXPECT_FALSE(QFileInfo::exists(reconcileInSource()));
}

TEST_F(ReconcileLog, UnwritableReconcileFileGivesFalse) {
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
        const FileSizeLimit nearlyFull(before.size() + 10);
        EXPECT_FALSE(split().AppendToReconcile(play("1001", "Lost", QTime(10, 0), 5, "")));
    }
    EXPECT_EQ(TestFiles::read(reconcileInSource()), before);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(splits.RecordProblem().contains("File too large"))
        << splits.RecordProblem().toStdString();
    // The record is kept in the error log beside the reconcile file.
    const QStringList errors = readLines(sourceFolder() + "/AD101115.ERR");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Problem writing the reconcile record ("))
        << errors[0].toStdString();
    EXPECT_TRUE(
        errors[0].endsWith("): 10:00:00|AB  |    1001|Lost                          |   5|"))
        << errors[0].toStdString();

    // With room again the next record stands on a line of its own, and the problem is over.
    ASSERT_TRUE(split().AppendToReconcile(play("1002", "Next", QTime(10, 0, 5), 5, "")));
    const QStringList records = readLines(reconcileInSource());
    ASSERT_EQ(records.size(), 6);
    EXPECT_EQ(records.last(), "10:00:05|AB  |    1002|Next                          |   5|");
    EXPECT_TRUE(splits.RecordProblem().isEmpty());
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(ReconcileLog, ErrorLogLinesStandBesideTheReconcileFile) {
    split().WriteToErrorLog("[Code:E2]Problem checking File Date/Time Stamp during "
                            "CheckForNewLogFile");
    split().WriteToErrorLog("second line");
    EXPECT_EQ(readLines(sourceFolder() + "/AD101115.ERR"),
              (QStringList{"[Code:E2]Problem checking File Date/Time Stamp during "
                           "CheckForNewLogFile",
                           "second line"}));
    splits.Settings().SetLogFilesRecInDestDirectory(1);
    split().WriteToErrorLog("in the local folder");
    EXPECT_EQ(readLines(profileFolder() + "/Split 1 LogFiles/AD101115.ERR"),
              QStringList{"in the local folder"});
}

} // namespace
