#include "FileSizeLimit.h"
#include "ForeignFiles.h"
#include "IFileUtility.h"
#include "SplitsFixture.h"
#include "StoppedSave.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"
#include "cBreakSave.h"

#include <QDirIterator>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A cart text whose number fits no cart number is written as it stands, like any other text,
// where the split reads it back as it stands: without an offset. With one, the split would read
// it back as the number the offset makes of it, another cart, and it is refused and said.
TEST_F(SaveBreak, ACartNumberThatFitsNoWholeNumberIsWrittenAsItStandsWhereItReadsBackSo) {
    const QStringList before = readLines(log());
    const qsizetype shown = TestEnvironment::shownMessages().size();
    EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1e300", 20}, {"1e19", 5}})));
    EXPECT_EQ(readLines(log()), before);
    ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
    EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(
        "Cart 1e300 cannot go into the log of Split 1: the split would read it back as "))
        << TestEnvironment::shownMessages().last().text.toStdString();

    split().SetAudioHDOffset(0);
    ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
    ASSERT_TRUE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1e300", 20}, {"1e19", 5}})));
    EXPECT_EQ(added(readLines(log())), QStringList({line("10:00:00", "A", "1e300", "New", 20),
                                                    line("10:00:00", "A", "1e19", "New", 5)}));
}

// The offset is undone at the save, of either sign; a cart it would take past what a line holds,
// or to 0 or below, is refused and said, never written as another cart (99999950 was written as
// 10000005, read back as 9999905; 100 with an offset of 100 as 0, read back as 0), and the log
// stays as it was.
TEST_F(SaveBreak, ACartTheOffsetTakesPastTheLineOrBelowOneIsRefusedAndSaid) {
    const QStringList before = readLines(log());
    const QString tooLong = QStringLiteral("a log line holds a cart of at most 8 characters");
    const QString notAbove = QStringLiteral("a log line holds carts of 1 or more");
    const struct {
        int offset;
        const char* cart;
        const char* written; // nullptr: refused
        QString why;
    } cases[] = {
        {-100, "99999899", "99999999", {}},    {-100, "99999950", nullptr, tooLong},
        {100, "100000099", "99999999", {}},    {100, "101", "1", {}},
        {100, "1", nullptr, notAbove},         {100, "100", nullptr, notAbove},
        {10000, "10000", nullptr, notAbove},   {2000, "1005", nullptr, notAbove},
        {100, "1000000099", nullptr, tooLong}, {-100, "-99999999", nullptr, tooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cart);
        writeLines(log(), before);
        split().SetAudioHDOffset(c.offset);
        ASSERT_TRUE(split().OpenLogFileByDate(logDay()));
        const qsizetype shown = TestEnvironment::shownMessages().size();
        const bool saved = split().SaveBreakIntoLog(at("10:00:00"), items({{c.cart, 20}}));
        if (c.written) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(added(readLines(log())),
                      QStringList{line("10:00:00", "A", c.written, "New", 20)});
            EXPECT_EQ(TestEnvironment::shownMessages().size(), shown);
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(readLines(log()), before);
        ASSERT_EQ(TestEnvironment::shownMessages().size(), shown + 1);
        const QString written = QString::number(QString(c.cart).toLongLong() - c.offset);
        EXPECT_EQ(TestEnvironment::shownMessages().last().text,
                  QStringLiteral("Cart %1 cannot go into the log of Split 1: with a cart offset of "
                                 "%2, the log of Split 1 would hold it as %3, and %4.")
                      .arg(c.cart)
                      .arg(c.offset)
                      .arg(written, c.why));
    }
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

// The edited log is written beside the log; when it cannot take the log's place the old log
// stays, the user hears why, and nothing is left beside it to hold space.
TEST_F(SaveBreak, AnEditedLogThatCannotTakeItsPlaceKeepsTheOldLogAndLeavesNoCopies) {
    const QString logFile = log();
    const QStringList before = readLines(logFile);
    cBreakSave save;
    ASSERT_TRUE(save.Add(split(), at("10:00:00"), items({{"1400", 10}})));
    EXPECT_TRUE(split().LogCopyInProgress()) << "nothing else rewrites the log meanwhile";
    // Something takes the log's name away in the meantime: the edited log cannot go there.
    ASSERT_TRUE(QFile::rename(logFile, logFile + ".moved"));
    ASSERT_TRUE(QDir().mkpath(logFile + "/held"));
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(save.Failed().At, cBreakSave::Stage::PuttingInPlace);
    EXPECT_EQ(save.Failed().Split, &split());
    ASSERT_TRUE(QDir(logFile).removeRecursively());
    ASSERT_TRUE(QFile::rename(logFile + ".moved", logFile));
    EXPECT_EQ(readLines(logFile), before);
    EXPECT_EQ(QDir(split().LocalLogDestinationFolder()).entryList(QDir::Files),
              QStringList{IFileUtility::GetFileName(logFile)});
    EXPECT_EQ(split().GetBreak(2, 0, true)->Count(), 2) << "the breaks are as they were";
}

// A log that cannot be read, or a new log that the disk cannot take whole, is told to the user;
// the split keeps its log and its breaks.
TEST_F(SaveBreak, ALogThatCannotBeReadOrWrittenIsReportedAndStaysAsItWas) {
    const struct {
        const char* name;
        bool removeLog;
        const char* message;
    } cases[] = {{"unreadable", true, "There was a problem opening the current Log File '"},
                 {"disk full", false, "There was a problem writing the edited Log File '"}};
    for (const auto& c : cases) {
        SetUp();
        const QByteArray before = TestFiles::read(log());
        if (c.removeLog) {
            ASSERT_TRUE(QFile::remove(log()));
        }
        const qsizetype messages = TestEnvironment::shownMessages().size();
        {
            const FileSizeLimit nearlyFull(c.removeLog ? 1 << 30 : 64);
            EXPECT_FALSE(split().SaveBreakIntoLog(at("10:00:00"), items({{"1400", 10}}))) << c.name;
        }
        ASSERT_EQ(TestEnvironment::shownMessages().size(), messages + 1) << c.name;
        EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(c.message))
            << TestEnvironment::shownMessages().last().text.toStdString();
        if (!c.removeLog) {
            EXPECT_EQ(TestFiles::read(log()), before) << c.name;
        }
        EXPECT_FALSE(split().LogCopyInProgress()) << c.name;
        EXPECT_EQ(split().GetBreak(2, 0, true)->Count(), 2) << c.name;
    }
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

// A copy that another process (a split of another program sharing the folder) is still
// writing is held by it: the split's start leaves it, and removes it once that process is gone.
TEST_F(SaveBreak, ACopyThatAnotherProcessStillWritesSurvivesTheSplitsStart) {
    const QString folder = split().LogDestinationDirectory();
    int made[2];
    int done[2];
    ASSERT_EQ(::pipe(made), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(done[1]);
        const bwGeneral::HeldTempFile copy = bwGeneral::CreateTempFile(folder, "TMP");
        const QByteArray name = copy.Name.toUtf8();
        (void)::write(made[1], name.constData(), size_t(name.size()));
        ::close(made[1]);
        char end = 0;
        (void)::read(done[0], &end, 1); // held until the test closes the pipe
        ::_exit(0);
    }
    ::close(made[1]);
    ::close(done[0]);
    char name[512] = {};
    ASSERT_GT(::read(made[0], name, sizeof name - 1), 0);
    ::close(made[0]);
    const QString copy = QString::fromUtf8(name);
    ASSERT_TRUE(copy.startsWith(folder + "/TAV")) << copy.toStdString();

    ASSERT_TRUE(split().ReadSettings(kProfile, 1));
    EXPECT_TRUE(QFile::exists(copy));
    ::close(done[1]);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    ASSERT_TRUE(split().ReadSettings(kProfile, 1));
    EXPECT_FALSE(QFile::exists(copy));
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

// A break of one cart of 20 seconds titled "Edited".
LogItemsPtr editedBreak(const char* cart) {
    LogItemsPtr list = ILogItems::Create();
    LogItemPtr item = ILogItem::Create();
    item->SetCartReference(cart);
    item->SetTitle("Edited");
    item->SetLength(20);
    list->Add(item);
    return list;
}

// A local folder written as a Windows path (as the split settings dialog accepts it) is the
// folder under the data root that every other use of it reaches; a break saves there too.
TEST_F(SplitsFixture, ABreakIsSavedIntoALogWhoseFolderIsWrittenAsAWindowsPath) {
    configureSplit(1, "A", {{"LogFiles", "DestinationDirectory", "C:\\Tavrin\\North Logs"}});
    ASSERT_TRUE(loadProfile(1));
    cSplit& split = *splits.Split(1);
    EXPECT_EQ(split.LocalLogDestinationFolder(), DataRoot::root() + "/Drives/C/Tavrin/North Logs");
    const QString log = split.GetDestLogFileName(logDay(), false);
    EXPECT_TRUE(log.startsWith(split.LocalLogDestinationFolder() + "/"));
    writeLines(log, {line("10:00:00", "A", "1001", "Old", 30)});
    ASSERT_TRUE(split.OpenLogFileByDate(logDay()));
    const qsizetype messages = TestEnvironment::shownMessages().size();

    EXPECT_TRUE(split.SaveBreakIntoLog(10 * 3600.0f, editedBreak("1002")));
    EXPECT_EQ(TestEnvironment::shownMessages().size(), messages);
    EXPECT_EQ(readLines(log), QStringList{line("10:00:00", "A", "1002", "Edited", 20)});
}

// Several splits saved as one: when one split's new log cannot be read, written or put in
// place, no split's log or breaks change, and the split that held the save back is named.
class SaveBreaksTogether : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        configureSplit(2, "B");
        ASSERT_TRUE(loadProfile(2));
        writeLines(log(1), {line("10:00:00", "A", "1001", "North", 30)});
        // South's log is longer, so that a nearly full disk takes North's new log but not its.
        QStringList south{line("10:00:00", "B", "2001", "South", 30)};
        for (int i = 0; i < 40; ++i)
            south.append(line("11:00:00", "B", "2002", "Later", 30));
        writeLines(log(2), south);
        for (int n = 1; n <= 2; ++n)
            ASSERT_TRUE(splits.Split(n)->OpenLogFileByDate(logDay()));
        before = {TestFiles::read(log(1)), TestFiles::read(log(2))};
    }
    QString log(int n) { return splits.Split(n)->GetDestLogFileName(logDay(), false); }
    bool saveBoth() {
        cBreakSave save;
        const bool saved = save.Add(*splits.Split(1), 36000, editedBreak("1009")) &&
                           save.Add(*splits.Split(2), 36000, editedBreak("2009"));
        failure = save.Failed();
        if (!saved)
            return false;
        const bool committed = save.Commit();
        failure = save.Failed();
        return committed;
    }
    QStringList filesBeside(int n) {
        return QDir(splits.Split(n)->LocalLogDestinationFolder()).entryList(QDir::Files);
    }
    QList<QByteArray> before;
    cBreakSave::Failure failure;
};

TEST_F(SaveBreaksTogether, EverySplitTakesItsBreakAndReadsItsLogAgain) {
    ASSERT_TRUE(saveBoth());
    EXPECT_EQ(readLines(log(1)), QStringList{line("10:00:00", "A", "1009", "Edited", 20)});
    EXPECT_EQ(readLines(log(2)).first(), line("10:00:00", "B", "2009", "Edited", 20));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(splits.Split(n)->LogCopyInProgress()) << n;
        EXPECT_EQ(splits.Split(n)->CurrentBreak()->Item(1)->Title(), "Edited") << n;
        EXPECT_EQ(filesBeside(n).size(), 1) << "nothing left beside the log";
    }
}

class SaveBreaksTogetherFails : public SaveBreaksTogether,
                                public testing::WithParamInterface<const char*> {};

TEST_P(SaveBreaksTogetherFails, NoSplitChangesAndTheOneThatFailedIsNamed) {
    const std::string how = GetParam();
    std::unique_ptr<FileSizeLimit> nearlyFull;
    cBreakSave::Stage expected = cBreakSave::Stage::Writing;
    if (how == "SouthLogGone") {
        ASSERT_TRUE(QFile::remove(log(2)));
        expected = cBreakSave::Stage::Reading;
    } else if (how == "DiskFull") {
        nearlyFull = std::make_unique<FileSizeLimit>(before[0].size() + 200);
    } else if (how == "SouthPlaying") {
        players.player(splits.Split(2)->LogPlayer()).status = PlayerCodes::kStatusPlaying;
        expected = cBreakSave::Stage::Refused;
    }
    EXPECT_FALSE(saveBoth());
    nearlyFull.reset();
    EXPECT_EQ(failure.At, expected);
    EXPECT_EQ(failure.Split, splits.Split(2));
    EXPECT_EQ(TestFiles::read(log(1)), before[0]) << "North's log is as it was";
    if (how != "SouthLogGone") {
        EXPECT_EQ(TestFiles::read(log(2)), before[1]);
    }
    EXPECT_EQ(filesBeside(1), QStringList{IFileUtility::GetFileName(log(1))});
    for (int n = 1; n <= 2; ++n) {
        EXPECT_FALSE(splits.Split(n)->LogCopyInProgress()) << n;
        EXPECT_NE(splits.Split(n)->GetBreak(1, 0, true)->Item(1)->Title(), "Edited") << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveBreaksTogetherFails,
                         testing::Values("SouthLogGone", "DiskFull", "SouthPlaying"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Put in place one after the other, a log that cannot take its place puts back those already
// replaced.
TEST_F(SaveBreaksTogether, ALogThatCannotTakeItsPlacePutsTheOthersBack) {
    cBreakSave save;
    ASSERT_TRUE(save.Add(*splits.Split(1), 36000, editedBreak("1009")));
    ASSERT_TRUE(save.Add(*splits.Split(2), 36000, editedBreak("2009")));
    ASSERT_TRUE(QFile::rename(log(2), log(2) + ".moved"));
    ASSERT_TRUE(QDir().mkpath(log(2) + "/held"));
    EXPECT_FALSE(save.Commit());
    EXPECT_EQ(save.Failed().At, cBreakSave::Stage::PuttingInPlace);
    EXPECT_EQ(save.Failed().Split, splits.Split(2));
    EXPECT_EQ(TestFiles::read(log(1)), before[0]);
    EXPECT_EQ(filesBeside(1), QStringList{IFileUtility::GetFileName(log(1))});
}

// A kill at any step of a save of two splits' logs, whose folders differ, with or without hard
// links: when the splits start again, both logs are old or both are new, and every other file
// of their folders is where it was.
TEST_F(SaveBreaksTogether, KilledAtAnyStepBothLogsAreOldOrBothAreNew) {
    const auto isNew = [&] {
        return readLines(log(1)) == QStringList{line("10:00:00", "A", "1009", "Edited", 20)} &&
               readLines(log(2)).first() == line("10:00:00", "B", "2009", "Edited", 20);
    };
    const auto isOld = [&] {
        return TestFiles::read(log(1)) == before[0] && TestFiles::read(log(2)) == before[1];
    };
    const ForeignFiles foreign({splits.Split(1)->LocalLogDestinationFolder(),
                                splits.Split(2)->LocalLogDestinationFolder()});
    const int steps = StoppedSave::atEveryStepWithAndWithoutHardLinks(
        [&] {
            TestFiles::write(log(1), before[0]);
            TestFiles::write(log(2), before[1]);
        },
        [&] { return saveBoth(); },
        [&](const StoppedSave::Stop& stop) {
            for (int n = 1; n <= 2; ++n)
                ASSERT_TRUE(splits.Split(n)->ReadSettings(kProfile, n)); // the next start
            EXPECT_TRUE(isOld() || isNew());
            EXPECT_TRUE(stop.stopped || (stop.saved && isNew()));
            EXPECT_EQ(StoppedSave::leftIn({splits.Split(1)->LocalLogDestinationFolder(),
                                           splits.Split(2)->LocalLogDestinationFolder()}),
                      QStringList());
        });
    EXPECT_GE(steps, 7);
    foreign.expectUntouched();
}

// Three splits, of which South and East keep one local log, East naming its folder through a link:
// a break saved on all three goes into two files. A kill at any step of that save, and then at
// any step of the recovery of the splits' next start, or one of its renames refused: the record
// stays until both logs are old or both new, and the start after makes them so.
class SaveBreaksIntoASharedLog : public SplitsFixture {
protected:
    void SetUp() override {
        SplitsFixture::SetUp();
        configureSplit(1, "A");
        configureSplit(2, "B");
        const QString linkedProfile = DataRoot::root() + "/linked profile";
        ASSERT_TRUE(QDir().mkpath(profileFolder()));
        ASSERT_TRUE(QFile::link(profileFolder(), linkedProfile));
        configureSplit(3, "C",
                       {{"LogFiles", "DestinationDirectory", linkedProfile + "/Split 2 LogFiles"}});
        ASSERT_TRUE(loadProfile(3));
        ASSERT_NE(log(3), log(2));
        ASSERT_EQ(QFileInfo(log(3)).canonicalFilePath(), QFileInfo(log(2)).canonicalFilePath());
        writeLines(log(1), {line("10:00:00", "A", "1001", "North", 30)});
        writeLines(log(2), {line("10:00:00", "B", "2001", "South", 30),
                            line("10:00:00", "C", "3001", "East", 30)});
        before = {TestFiles::read(log(1)), TestFiles::read(log(2))};
    }
    QString log(int n) { return splits.Split(n)->GetDestLogFileName(logDay(), false); }
    bool saveAll() {
        for (int n = 1; n <= 3; ++n) {
            if (!splits.Split(n)->OpenLogFileByDate(logDay()))
                return false;
        }
        cBreakSave save;
        return save.Add(*splits.Split(1), 36000, editedBreak("1009")) &&
               save.Add(*splits.Split(2), 36000, editedBreak("2009")) &&
               save.Add(*splits.Split(3), 36000, editedBreak("3009")) && save.Commit();
    }
    bool isNew() {
        const QStringList shared = readLines(log(2));
        return readLines(log(1)) == QStringList{line("10:00:00", "A", "1009", "Edited", 20)} &&
               shared.contains(line("10:00:00", "B", "2009", "Edited", 20)) &&
               shared.contains(line("10:00:00", "C", "3009", "Edited", 20));
    }
    bool isOld() {
        return TestFiles::read(log(1)) == before[0] && TestFiles::read(log(2)) == before[1];
    }
    void startAgain() {
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(splits.Split(n)->ReadSettings(kProfile, n));
    }
    QList<QByteArray> before;
};

TEST_F(SaveBreaksIntoASharedLog, ASaveOrItsRecoveryKilledOrRefusedAtAnyStepLeavesBothLogsTogether) {
    const int steps = StoppedSave::atEveryStepOfSaveAndRecovery(
        [&] {
            TestFiles::write(log(1), before[0]);
            TestFiles::write(log(2), before[1]);
        },
        [&] { return saveAll(); }, [&] { startAgain(); }, [&] { return isOld() || isNew(); },
        {splits.Split(1)->LocalLogDestinationFolder(),
         splits.Split(2)->LocalLogDestinationFolder()});
    EXPECT_GE(steps, 7);
}

// The same save with the splits' folders reached through a link to the data root and the next
// start's by their real paths, and the other way round, and the same through a bind mount of the
// root; and with each folder in turn away at the first start (a share not mounted yet): both logs
// are old or both new once it is back. East names its folder by a whole path into the root, so
// the root is not moved under it.
TEST_F(SaveBreaksIntoASharedLog, KilledAtAnyStepBothLogsAreTogetherHoweverTheirFoldersAreReached) {
    const int steps = StoppedSave::atEveryStepByEveryPath(
        {[&] {
             TestFiles::write(log(1), before[0]);
             TestFiles::write(log(2), before[1]);
             startAgain(); // the splits take the folders as the data root now reaches them
         },
         [&] { return saveAll(); }, [&] { startAgain(); }, [&] { return isOld(); },
         [&] { return isNew(); },
         [&] {
             return QStringList{splits.Split(1)->LocalLogDestinationFolder(),
                                splits.Split(2)->LocalLogDestinationFolder()};
         },
         false});
    EXPECT_GE(steps, 7);
}

} // namespace
