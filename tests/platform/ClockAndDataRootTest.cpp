/*
 * Checks the clock's manual mode, where wall time and a monotonic millisecond count move only on
 * advance, and setNow moves wall time alone. Also checks how Windows-style paths map into the data
 * root.
 */
#include "Clock.h"
#include "DataRoot.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(Clock, ManualModeMovesOnlyWhenTold) {
    const QDateTime start(QDate(2026, 3, 1), QTime(23, 59, 59));
    Clock::setManual(start);
    const qint64 monotonicStart = Clock::monotonicMs();
    EXPECT_EQ(Clock::now(), start);
    QSignalSpy advanced(&Clock::instance(), &Clock::advanced);
    // Advancing by 2000 ms moves both the wall clock and the monotonic count by that amount, and
    // emits advanced once.
    Clock::advance(2000);
    EXPECT_EQ(Clock::now(), start.addSecs(2));
    EXPECT_EQ(Clock::monotonicMs(), monotonicStart + 2000);
    EXPECT_EQ(advanced.count(), 1);
}

TEST(Clock, SettingTheWallClockNeverMovesTheMonotonicCount) {
    Clock::setManual(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    const qint64 before = Clock::monotonicMs();
    Clock::setNow(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(Clock::monotonicMs(), before);
    EXPECT_EQ(Clock::now().date(), QDate(2020, 1, 1));
}

struct PathCase {
    const char* windowsPath;
    const char* underRoot; // empty: not under the root
    const char* expected;
};

class LocalPath : public testing::TestWithParam<PathCase> {};

TEST_P(LocalPath, BackslashesAndDrivesMapIntoTheRoot) {
    const PathCase& c = GetParam();
    // An empty underRoot means the path is expected unchanged. Otherwise the expected text is
    // appended to DataRoot::root(): d:\Logs maps to the root plus /Drives/D/Logs, with the drive
    // letter upper-cased.
    const QString expected =
        QString(c.underRoot).isEmpty() ? QString(c.expected) : DataRoot::root() + c.expected;
    EXPECT_EQ(DataRoot::toLocalPath(c.windowsPath), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalPath,
                         testing::Values(PathCase{"C:\\DebugFiles\\", "yes",
                                                  "/Drives/C/DebugFiles/"},
                                         PathCase{"d:\\Logs\\a.log", "yes", "/Drives/D/Logs/a.log"},
                                         PathCase{"/var/log/x", "", "/var/log/x"},
                                         PathCase{"Logs\\day.txt", "", "Logs/day.txt"}));

} // namespace
