/*
 * Tests the communication log that the splits collection writes. Each day goes to its own file,
 * named after that day and the computer, in a folder under the data folder. Writing starts only
 * once a profile is loaded and the third link is set. Each text becomes one line ended by CR LF.
 * The contents helper flushes the log before reading a file back.
 */
#include "PlayoutFixture.h"

#include "CommunicationLog_FN.h"
#include "ISystemInfo.h"

namespace {

class CommunicationLog : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(folder()));
    }
    QString folder() { return playoutGeneral.dataFolder + "/Tavrin Network"; }
    QString logOf(const char* date) {
        return folder() + QStringLiteral("/%1-%2.log").arg(date, ISystemInfo::ComputerName());
    }
    static QByteArray contents(const QString& path) {
        // The log is flushed before reading, so that buffered lines are on disk; a missing file
        // reads as a marker instead of empty.
        CommunicationLog_FN::Flush();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(CommunicationLog, FileNameHoldsTheDayAndTheComputer) {
    // A drive-letter data path is mapped under the data root's Drives folder, while a POSIX path
    // ending in a slash gets no doubled separator.
    EXPECT_EQ(CommunicationLog_FN::LogFileName("D:\\Playout\\Data", QDate(2010, 11, 5), "STUDIO1"),
              DataRoot::root() + "/Drives/D/Playout/Data/Tavrin Network/2010-11-05-STUDIO1.log");
    EXPECT_EQ(CommunicationLog_FN::LogFileName("/srv/data/", QDate(2011, 1, 20), "ON-AIR"),
              "/srv/data/Tavrin Network/2011-01-20-ON-AIR.log");
}

TEST_F(CommunicationLog, NothingIsWrittenBeforeTheProfileIsLoaded) {
    splits.WriteToLogFile("RecMsg:LOG GO");
    EXPECT_FALSE(QFile::exists(logOf("2010-11-15")));
}

TEST_F(CommunicationLog, EachTextIsOneLineWithOneTrailingLineEndDropped) {
    loadSplits(1);
    splits.WriteToLogFile("abc\r\n");
    splits.WriteToLogFile("two line ends\r\n\r\n");
    splits.WriteToLogFile("");
    splits.WriteToLogFile("MsgOut:[T:0]:LOG CUE 2010-11-15T09:30:00,1");
    // One trailing CR LF is dropped and one added, so a text ending in two keeps one blank line,
    // and an empty text still writes an empty line.
    EXPECT_EQ(contents(logOf("2010-11-15")),
              "abc\r\ntwo line ends\r\n\r\n\r\nMsgOut:[T:0]:LOG CUE 2010-11-15T09:30:00,1\r\n");
}

TEST_F(CommunicationLog, NewDayStartsANewFile) {
    loadSplits(1);
    Clock::setNow(QDateTime(QDate(2010, 11, 15), QTime(23, 59, 59)));
    splits.WriteToLogFile("before");
    Clock::setNow(QDateTime(QDate(2010, 11, 16), QTime(0, 0, 1)));
    splits.WriteToLogFile("after");
    EXPECT_EQ(contents(logOf("2010-11-15")), "before\r\n");
    EXPECT_EQ(contents(logOf("2010-11-16")), "after\r\n");
}

TEST_F(CommunicationLog, WithoutThePlayoutSystemNothingIsWritten) {
    loadSplits(1);
    // The third link is null here, and with it missing nothing is written even though a profile is
    // loaded.
    splits.SetLinks({&journal, &journal, nullptr, {}, &dialog});
    splits.WriteToLogFile("lost");
    EXPECT_FALSE(QFile::exists(logOf("2010-11-15")));
}

} // namespace
