#include "SplitsFixture.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class SaveBreak : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A", {{"Audio", "HDOffset", "100"}});
        ASSERT_TRUE(loadProfile(1));
        writeLines(log(), {line("09:00:00", "A", "1001", "Early", 30), "",
                           line("10:00:00", "A", "1002", "Old one", 30),
                           line("10:00:00", "B", "1003", "Other chain", 30),
                           line("10:00:00", "A", "1004", "Old two", 30), "",
                           line("11:00:00", "A", "1005", "Late", 30)});
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
    }
    cSplit& split() { return *splits.Split(1); }
    QString log() { return split().GetDestLogFileName(logDay(), false); }
    static LogItemsPtr items(const QList<std::pair<QString, float>>& carts) {
        LogItemsPtr list = ILogItems::Create();
        for (const auto& [cart, length] : carts) {
            LogItemPtr item = ILogItem::Create();
            item->SetCartReference(cart);
            item->SetTitle("New");
            item->SetLength(length);
            item->SetTimeStretchLength(length);
            list->Add(item);
        }
        return list;
    }
    static float at(const char* time) {
        return QTime::fromString(time, "HH:mm:ss").msecsSinceStartOfDay() / 1000.0f;
    }
    // The log's lines without the ones the fixture wrote.
    QStringList added(const QStringList& lines) {
        QStringList found;
        for (const QString& each : lines) {
            if (each.contains("New"))
                found.append(each);
        }
        return found;
    }
};

TEST_F(SaveBreak, ReplacesTheSplitsLinesOfThatTimeWhereTheFirstStood) {
    ASSERT_TRUE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1334", 20}, {"TSTRETCH", 60}})));
    EXPECT_EQ(readLines(log()), QStringList({line("09:00:00", "A", "1001", "Early", 30), "",
                                             line("10:00:00", "A", "1234", "New", 20),
                                             line("10:00:00", "A", "TSTRETCH", "New", 60),
                                             line("10:00:00", "B", "1003", "Other chain", 30), "",
                                             line("11:00:00", "A", "1005", "Late", 30)}))
        << "the cart offset undone; the stretch length written; other chains kept";
    QDirIterator leftovers(split().LogDestinationDirectory(), {"*.tmp", "*.TMP"}, QDir::Files);
    EXPECT_FALSE(leftovers.hasNext()) << "no temporary or backup file stays";
    EXPECT_EQ(split().GetBreak(2, 0, true)->Count(), 2) << "the log was read again";
}

// A cart text whose number fits no cart number is written as it stands, like any other text.
TEST_F(SaveBreak, ACartNumberThatFitsNoWholeNumberIsWrittenAsItStands) {
    ASSERT_TRUE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1e300", 20}, {"1e19", 5}})));
    EXPECT_EQ(added(readLines(log())), QStringList({line("10:00:00", "A", "1e300", "New", 20),
                                                    line("10:00:00", "A", "1e19", "New", 5)}));
}

TEST_F(SaveBreak, NewBreakGoesInTimeOrder) {
    const struct {
        const char* time;
        int lineIndex;
    } cases[] = {{"10:30:00", 6}, {"12:00:00", 7}, {"08:00:00", 0}};
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(split().SaveBreakIntoLog(at(c.time), items({{"1400", 10}}))) << c.time;
        const QStringList lines = readLines(log());
        EXPECT_EQ(lines.indexOf(line(c.time, "A", "1300", "New", 10)), c.lineIndex) << c.time;
        EXPECT_EQ(lines.size(), 8) << "no empty line added";
    }
}

TEST_F(SaveBreak, RefusedWhileThePlayerPlaysOrACopyRuns) {
    const QStringList before = readLines(log());
    players.player(split().LogPlayer()).status = PlayerCodes::kStatusPlaying;
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}})));
    players.player(split().LogPlayer()).status = PlayerCodes::kStatusEmpty;
    split().SetLogCopyInProgress(true);
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}})));
    split().SetLogCopyInProgress(false);
    EXPECT_FALSE(split().SaveBreakIntoLog(-1.0f, items({{"1400", 10}})));
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), nullptr));
    EXPECT_EQ(readLines(log()), before);
}

TEST_F(SaveBreak, SavedBreakIsCuedAgainFromTheNewLog) {
    ASSERT_TRUE(split().BreakCueSD({logDay(), at("10:00:00")}, true, true, false));
    ASSERT_TRUE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}, {"1401", 10}})));
    EXPECT_EQ(split().GetCurrentBreakDate().Seconds, at("10:00:00"));
    ASSERT_TRUE(split().CurrentBreak());
    EXPECT_EQ(split().CurrentBreak()->Count(), 2);
    EXPECT_EQ(split().CurrentBreak()->Item(1)->CartReference(), "1400");
}

// The edited log is made in the destination folder; when that lies on another file system the
// rename onto the log fails: the old log stays, and neither copy is left to hold space.
TEST_F(SaveBreak, FailedRenameKeepsTheOldLogAndLeavesNoCopies) {
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/savebreak-XXXXXX"));
    struct stat here {};
    struct stat there {};
    if (!elsewhere.isValid() || ::stat(QFile::encodeName(log()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(elsewhere.path()).constData(), &there) != 0 ||
        here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system to rename across";
    const QString logFile = log();
    const QStringList before = readLines(logFile);
    split().SetLogDestinationDirectory(elsewhere.path());
    const qsizetype messages = TestEnvironment::shownMessages().size();

    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}})));
    EXPECT_EQ(readLines(logFile), before);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), messages + 1);
    EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(
        "There was a problem renaming the new edited Log file whilst inserting an advert\n"
        "The error was : "));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(split().LogCopyInProgress());
}

// A save or a log copy stopped halfway (a kill) leaves its temporary copies; the split removes
// them when it reads its settings at the next start, and nothing else of the folder.
TEST_F(SaveBreak, CopiesLeftByAStopAreRemovedWhenTheSplitStarts) {
    const QString folder = split().LogDestinationDirectory();
    const QString first = bwGeneral::GetTempFile(folder, "TMP");
    const QString second = bwGeneral::GetTempFile(folder, "TMP");
    ASSERT_FALSE(first.isEmpty());
    TestFiles::write(first, "half an edited log");
    const QString other = bwGeneral::GetTempFile(folder, "log"); // not a copy of ours
    TestFiles::write(folder + "/notes.tmp", "someone else's");
    ASSERT_TRUE(split().ReadSettings(kProfile, 1));
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(folder + "/notes.tmp"));
    EXPECT_TRUE(QFile::exists(log()));
}

// Without a cart offset an unchanged break goes back exactly as it was read: carts keep their
// leading zeros, so the re-read break still finds its adverts.
TEST_F(SplitsFixture, AnUnchangedBreakSavedBackReadsBackByteForByte) {
    configureSplit(1, "A");
    ASSERT_TRUE(loadProfile(1));
    cSplit& split = *splits.Split(1);
    const QString log = split.GetDestLogFileName(logDay(), false);
    writeLines(log, {line("09:00:00", "A", "00100", "Early", 30), "",
                     line("10:00:00", "B", "00600", "Other chain", 30),
                     line("10:00:00", "A", "00500", "Zero padded", 30, "REF-1"),
                     line("10:00:00", "A", "0042", "Short pad", 15),
                     line("10:00:00", "A", "TSTRETCH", "", 60)});
    const QByteArray before = TestFiles::read(log);
    ASSERT_TRUE(split.OpenLogFileByDate(logDay()));
    float time = 10 * 3600.0f;
    const std::int16_t index = split.GetFirstBreakIndexByTime(time);
    ASSERT_GT(index, 0);
    const LogItemsPtr items = split.GetBreak(index, 0, false);
    ASSERT_EQ(items->Count(), 3);

    ASSERT_TRUE(split.SaveBreakIntoLog(time, items));
    EXPECT_EQ(TestFiles::read(log), before);
    const LogItemsPtr reread = split.GetBreak(index, 0, true);
    ASSERT_EQ(reread->Count(), 3);
    EXPECT_EQ(reread->Item(1)->CartReference(), "00500");
    EXPECT_EQ(reread->Item(2)->CartReference(), "0042");
}

} // namespace
