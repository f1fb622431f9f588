/*
 * Checks a log writer that gathers appended lines for each instance and puts them into the file at
 * their path. Each test reads the file back from disk after Flush, after FlushAll, after
 * destruction, or after no call at all. Every file sits under the test environment's data root.
 * The writer reports a file it cannot open from Append, and a write it cannot finish from Flush.
 * FileSizeLimit lowers this process's file size limit so that a short write can be made to happen
 * on a real disk.
 */
#include "BufferedLogFile.h"
#include "TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QLatin1Char('/') + name;
}

// A file that cannot be opened reads as the marker text, so a comparison fails and shows it
// instead of matching an empty expectation.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A disk that holds only so many bytes of any file this process writes, for one test.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limit and handler are kept so lift can put both back. SIGXFSZ is ignored so that
        // writing past the limit fails that write instead of ending the process.
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifting at destruction ends the limit with the scope it was made in, so later writes in the
    // same test run without it.
    ~FileSizeLimit() { lift(); }
    void lift() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

TEST(BufferedLogFile, LinesAreInTheFileWhenFlushReturns) {
    BufferedLogFile log;
    const QString path = pathOf("a.log");
    ASSERT_TRUE(log.Append(path, "one\r\n"));
    ASSERT_TRUE(log.Append(path, "two\r\n"));
    EXPECT_TRUE(log.Flush());
    EXPECT_EQ(contents(path), "one\r\ntwo\r\n");
}

// This thread never returns to its event loop here, as a user-interface thread that hangs: the
// writer puts the lines into the file all the same.
TEST(BufferedLogFile, TheLinesReachTheFileWhileTheLoggingThreadNeverReturnsToItsEventLoop) {
    BufferedLogFile log;
    const QString path = pathOf("a.log");
    // No Flush is called: the loop looks at the file every millisecond for up to five seconds, so
    // the lines must reach it while this thread never hands control back.
    ASSERT_TRUE(log.Append(path, "waiting\r\n"));
    ASSERT_TRUE(log.Append(path, "and its neighbour\r\n"));
    QDeadlineTimer deadline(5000);
    while (contents(path) != "waiting\r\nand its neighbour\r\n" && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(contents(path), "waiting\r\nand its neighbour\r\n");
}

// Lines logged while the writer writes out earlier ones stand in the file once each, in order.
TEST(BufferedLogFile, LinesLoggedWhileTheWriterWritesStayWholeAndInOrder) {
    BufferedLogFile log;
    const QString path = pathOf("a.log");
    QByteArray expected;
    for (int i = 0; i < 100000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + "\r\n";
        expected += line;
        ASSERT_TRUE(log.Append(path, line));
    }
    EXPECT_TRUE(log.Flush());
    // Compared with EXPECT_TRUE so that a failure does not print both 100000-line buffers.
    EXPECT_TRUE(contents(path) == expected);
}

TEST(BufferedLogFile, ANewPathWritesTheOldFileOutFirst) {
    BufferedLogFile log;
    ASSERT_TRUE(log.Append(pathOf("day1.log"), "before midnight\r\n"));
    ASSERT_TRUE(log.Append(pathOf("day2.log"), "after midnight\r\n"));
    // Read before any Flush: appending under day2.log must already have written day1.log out.
    EXPECT_EQ(contents(pathOf("day1.log")), "before midnight\r\n");
    log.Flush();
    EXPECT_EQ(contents(pathOf("day2.log")), "after midnight\r\n");
}

TEST(BufferedLogFile, AFileDeletedWhileOpenIsMadeAgainAtItsPath) {
    BufferedLogFile log;
    const QString path = pathOf("a.log");
    ASSERT_TRUE(log.Append(path, "old\r\n"));
    log.Flush();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(log.Append(path, "new\r\n"));
    EXPECT_TRUE(log.Flush());
    EXPECT_EQ(contents(path), "new\r\n");
}

TEST(BufferedLogFile, AFileThatCannotBeOpenedIsReported) {
    BufferedLogFile log;
    EXPECT_FALSE(log.Append(pathOf("no such folder/a.log"), "lost\r\n"));
}

struct EarlierRunCase {
    const char* name;
    QByteArray before;
    QByteArray after;
};

class EarlierRun : public testing::TestWithParam<EarlierRunCase> {};

TEST_P(EarlierRun, TheFirstLineOfARunStartsOnALineOfItsOwn) {
    const QString path = pathOf("a.log");
    // Only a file ending in a line feed counts as ended. In the CutAfterCR case a lone carriage
    // return is left at the end, so a full \r\n is still added before the new line.
    write(path, GetParam().before);
    BufferedLogFile log;
    ASSERT_TRUE(log.Append(path, "09:05:07 start\r\n"));
    ASSERT_TRUE(log.Flush());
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

TEST(BufferedLogFile, ALineCutByAFullDiskIsEndedBeforeTheNextOne) {
    const QString path = pathOf("a.log");
    write(path, "00:00:00 earlier\r\n");
    BufferedLogFile log;
    const QByteArray line = "09:00:00 a line that does not fit\r\n";
    {
        // The existing file is 18 bytes, so a 30-byte limit lets exactly 12 bytes of the new line
        // in, the "09:00:00 a l" expected below.
        FileSizeLimit full(18 + 12);
        ASSERT_TRUE(log.Append(path, line));
        EXPECT_FALSE(log.Flush()) << "the cut is reported";
    }
    EXPECT_EQ(contents(path), "00:00:00 earlier\r\n09:00:00 a l");
    // Append still succeeds after the failed Flush, and the next Flush first ends the cut line
    // with \r\n.
    EXPECT_TRUE(log.Append(path, "09:00:01 space again\r\n")) << "the cut was reported once";
    EXPECT_TRUE(log.Flush());
    EXPECT_EQ(contents(path), "00:00:00 earlier\r\n09:00:00 a l\r\n09:00:01 space again\r\n");
}

TEST(BufferedLogFile, EveryFileOfTheProcessIsWrittenOutTogether) {
    BufferedLogFile first;
    BufferedLogFile second;
    ASSERT_TRUE(first.Append(pathOf("first.log"), "1\r\n"));
    ASSERT_TRUE(second.Append(pathOf("second.log"), "2\r\n"));
    // FlushAll is static and writes out the lines of both instances, not just one of them.
    BufferedLogFile::FlushAll();
    EXPECT_EQ(contents(pathOf("first.log")), "1\r\n");
    EXPECT_EQ(contents(pathOf("second.log")), "2\r\n");
}

TEST(BufferedLogFile, AFileLetGoIsWrittenOut) {
    const QString path = pathOf("a.log");
    {
        BufferedLogFile log;
        // Destroying the writer at the end of this block writes its lines out with no Flush call.
        ASSERT_TRUE(log.Append(path, "last words\r\n"));
    }
    EXPECT_EQ(contents(path), "last words\r\n");
}

} // namespace
