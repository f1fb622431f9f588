#include "LogFile.h"
#include "LogFileWriter.h"
#include "LogRetryThread.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"
#include "UnwrittenLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QLatin1Char('/') + name;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// No Flush, no event loop, no writer thread: the line is in the file when Append returns.
TEST(LogFile, EveryLineIsInTheFileWhenAppendReturns) {
    LogFile log;
    const QString path = pathOf("a.log");
    ASSERT_TRUE(log.Append(path, "one\r\n"));
    EXPECT_EQ(contents(path), "one\r\n");
    ASSERT_TRUE(log.Append(path, "two\r\n"));
    EXPECT_EQ(contents(path), "one\r\ntwo\r\n");
}

TEST(LogFile, ManyLinesStayWholeAndInOrder) {
    LogFile log;
    const QString path = pathOf("a.log");
    QByteArray expected;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
        expected += line;
        ASSERT_TRUE(log.Append(path, line));
    }
    EXPECT_TRUE(contents(path) == expected);
}

TEST(LogFile, ANewPathStartsANewFile) {
    LogFile log;
    ASSERT_TRUE(log.Append(pathOf("day1.log"), "before midnight\r\n"));
    ASSERT_TRUE(log.Append(pathOf("day2.log"), "after midnight\r\n"));
    EXPECT_EQ(contents(pathOf("day1.log")), "before midnight\r\n");
    EXPECT_EQ(contents(pathOf("day2.log")), "after midnight\r\n");
}

QByteArray numberedLines(int from, int to) {
    QByteArray lines;
    for (int i = from; i < to; ++i)
        lines += QByteArray::number(i) + "\r\n";
    return lines;
}

struct GoneCase {
    const char* name;
    const char* movedTo; // none: deleted
};

class FileTakenAway : public testing::TestWithParam<GoneCase> {};

// The lines logged until the path is looked at again go with the file taken away; every line
// after that is in the file made again, and a moved file loses none.
TEST_P(FileTakenAway, IsMadeAgainAtItsPath) {
    LogFile log;
    const QString path = pathOf("a.log");
    const QString movedTo = GetParam().movedTo ? pathOf(GetParam().movedTo) : QString();
    ASSERT_TRUE(log.Append(path, numberedLines(0, 1)));
    ASSERT_TRUE(movedTo.isEmpty() ? QFile::remove(path) : QFile::rename(path, movedTo));
    int lines = 1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            log.Append(path, numberedLines(lines, lines + 1));
            ++lines;
            return QFile::exists(path);
        },
        5000));
    const QByteArray atPath = contents(path);
    const int firstAtPath = lines - int(atPath.count('\n'));
    EXPECT_GE(firstAtPath, 1);
    EXPECT_EQ(atPath, numberedLines(firstAtPath, lines));
    if (!movedTo.isEmpty()) {
        EXPECT_EQ(contents(movedTo), numberedLines(0, firstAtPath));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileTakenAway,
                         testing::Values(GoneCase{"Deleted", nullptr},
                                         GoneCase{"Moved", "a.log.saved"}),
                         [](const testing::TestParamInfo<GoneCase>& info) {
                             return info.param.name;
                         });

// A folder that is not there yet is a refusal like any other: the line waits for it.
TEST(LogFile, ALineForAFileThatCannotBeOpenedIsReportedAndWaits) {
    LogFile log;
    const QString path = pathOf("later/a.log");
    EXPECT_FALSE(log.Append(path, "early\r\n"));
    ASSERT_TRUE(QDir().mkpath(pathOf("later")));
    EXPECT_TRUE(log.Append(path, "late\r\n"));
    EXPECT_EQ(contents(path), "early\r\nlate\r\n");
}

struct EarlierRunCase {
    const char* name;
    QByteArray before;
    QByteArray after;
};

class EarlierRun : public testing::TestWithParam<EarlierRunCase> {};

TEST_P(EarlierRun, TheFirstLineOfARunStartsOnALineOfItsOwn) {
    const QString path = pathOf("a.log");
    write(path, GetParam().before);
    LogFile log;
    ASSERT_TRUE(log.Append(path, "09:05:07 start\r\n"));
    EXPECT_EQ(contents(path), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlierRun,
    testing::Values(EarlierRunCase{"Empty", "", "09:05:07 start\r\n"},
                    EarlierRunCase{"Whole", "03:10:00 x\r\n", "03:10:00 x\r\n09:05:07 start\r\n"},
                    EarlierRunCase{"EndsWithLineFeed", "x\n", "x\n09:05:07 start\r\n"},
                    EarlierRunCase{"CutOff", "03:1", "03:1\r\n09:05:07 start\r\n"},
                    EarlierRunCase{"CutAfterCR", "03:10:00 x\r",
                                   "03:10:00 x\r\r\n09:05:07 start\r\n"}),
    [](const testing::TestParamInfo<EarlierRunCase>& info) { return info.param.name; });

const QByteArray kEarlier = "00:00:00 earlier\r\n";

class FullDisk : public testing::Test {
protected:
    void SetUp() override { write(m_path, kEarlier); }
    const QString m_path = pathOf("a.log");
};

// Every call while the disk refuses says so; what was refused, a cut line's rest included, goes
// in ahead of the next line once there is room.
TEST_F(FullDisk, RefusedLinesWaitAndGoInWholeAndInOrderWithTheNextLine) {
    LogFile log;
    {
        FileSizeLimit full(kEarlier.size() + 12);
        EXPECT_FALSE(log.Append(m_path, "09:00:00 a line cut short\r\n"));
        EXPECT_EQ(contents(m_path), kEarlier + "09:00:00 a l");
        EXPECT_FALSE(log.Append(m_path, "09:00:01 refused whole\r\n"));
        EXPECT_FALSE(log.Flush());
    }
    EXPECT_TRUE(log.Append(m_path, "09:00:02 space again\r\n"));
    EXPECT_EQ(contents(m_path), kEarlier + "09:00:00 a line cut short\r\n09:00:01 refused whole\r\n"
                                           "09:00:02 space again\r\n");
}

// The thread that logged them never logs again: the retry thread puts them in once there is room.
TEST_F(FullDisk, RefusedLinesGoInOnceThereIsRoomWithoutAnotherLine) {
    LogFile log;
    {
        FileSizeLimit full(kEarlier.size());
        EXPECT_FALSE(log.Append(m_path, "09:00:00 waiting\r\n"));
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return contents(m_path) == kEarlier + "09:00:00 waiting\r\n"; },
                        20 * LogRetryThread::kRetryMs))
        << contents(m_path).toStdString();
}

// Memory holds only so much of a disk that stays full: what waits then goes, with the line that
// would pass the bound, whole and in its order where the account can write, and standard error
// says where.
TEST(LogFile, LinesPastWhatMemoryHoldsGoWhereTheAccountCanWrite) {
    LogFile log;
    const QString path = pathOf("no such folder/a.log");
    const QByteArray big = QByteArray(LogFileWriter::kMaxWaitingBytes - 8, 'x') + "\r\n";
    EXPECT_FALSE(log.Append(path, big));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.Append(path, "09:00:00 kept aside\r\n"));
    const std::string said = testing::internal::GetCapturedStderr();
    const QString place = UnwrittenLines::PlaceFor(path);
    EXPECT_TRUE(place.startsWith(TestEnvironment::stateHome() + "/")) << place.toStdString();
    EXPECT_TRUE(contents(place) == big + "09:00:00 kept aside\r\n");
    EXPECT_NE(said.find("they were written to '" + place.toStdString() + "'"), std::string::npos)
        << said;
    ASSERT_TRUE(QDir().mkpath(pathOf("no such folder")));
    EXPECT_TRUE(log.Append(path, "09:00:01 in the log\r\n"));
    EXPECT_EQ(contents(path), "09:00:01 in the log\r\n");
}

// At the close, what still waits goes to the account's state folder, at the log's own path
// below it, after what an earlier close kept there; standard error names both.
TEST(LogFile, LinesStillRefusedWhenTheFileIsClosedGoToTheAccountsStateFolder) {
    LogFile log;
    const QString path = pathOf("no such folder/a.log");
    const QString place = UnwrittenLines::PlaceFor(path);
    EXPECT_EQ(place, TestEnvironment::stateHome() + "/" + QCoreApplication::applicationName() +
                         "/Unwritten" + path);
    for (const QByteArray line : {"09:00:00 first\r\n", "09:00:01 second\r\n"}) {
        EXPECT_FALSE(log.Append(path, line));
        testing::internal::CaptureStderr();
        log.Close();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("1 lines meant for '" + path.toStdString() +
                            "' could not be written there; they were written to '" +
                            place.toStdString() + "'"),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(contents(place), "09:00:00 first\r\n09:00:01 second\r\n");
}

// Where the state folder cannot take them either, the lines themselves go to standard error.
TEST(LogFile, LinesTheStateFolderCannotTakeGoToStandardError) {
    const QString notAFolder = TestEnvironment::stateHome() + "/a file";
    write(notAFolder, "in the way");
    qputenv("XDG_STATE_HOME", QFile::encodeName(notAFolder));
    LogFile log;
    EXPECT_FALSE(log.Append(pathOf("no such folder/a.log"), "09:00:00 on standard error\r\n"));
    testing::internal::CaptureStderr();
    log.Close();
    const std::string said = testing::internal::GetCapturedStderr();
    qputenv("XDG_STATE_HOME", QFile::encodeName(TestEnvironment::stateHome()));
    EXPECT_NE(said.find("nor in the account's state folder"), std::string::npos) << said;
    EXPECT_NE(said.find("here they are:\n09:00:00 on standard error\r\n(end of the lines"),
              std::string::npos)
        << said;
    const QList<UnwrittenLines::Kept> kept = UnwrittenLines::KeptSoFar();
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.last().Place, UnwrittenLines::kStandardError);
}

} // namespace
