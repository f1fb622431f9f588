/*
 * Checks that LocalClock's local milliseconds, its texts, its dates and its SDDateTime agree with
 * Qt's own local time, in a zone with summer time and before 1970. The fixture points TZ at
 * Europe/London for one test and puts back whatever TZ was before. Each moment pins the manual
 * clock with Clock::setManual, which LocalClock::nowMs then reads.
 */
#include "LocalClock.h"
#include "Clock.h"
#include "ZoneOffset.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// A zone an hour ahead of UTC in summer, for one test.
class LocalClockInLondon : public testing::Test {
protected:
    // The earlier TZ is noted before it is overwritten, so TearDown can restore it, or unset it if
    // there was none; tzset makes the C library read the new TZ at once.
    void SetUp() override {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Europe/London");
        tzset();
    }
    void TearDown() override {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        // Without a second tzset the C library would keep London's rules for the tests that
        // follow.
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

// Moments on both sides of the change to summer time (01:00 UTC on 30 March 2025) and back
// (01:00 UTC on 26 October 2025), and around midnights: the texts must be Qt's own.
TEST_F(LocalClockInLondon, TextsAndDaysAreThoseOfTheZonesLocalTime) {
    // Pairs either side of a change: 00:59:59.999 UTC is 00:59:59.999 GMT and 01:00 UTC is 02:00
    // BST; in October, 00:59:59 UTC is 01:59:59 BST and 01:00 UTC is 01:00 GMT again; 23:00 UTC on
    // 14 July is already 15 July locally.
    const QList<QDateTime> moments{
        QDateTime(QDate(2025, 3, 30), QTime(0, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC),
        QDateTime(QDate(2025, 10, 26), QTime(0, 59, 59), Qt::UTC),
        QDateTime(QDate(2025, 10, 26), QTime(1, 0, 0), Qt::UTC),
        QDateTime(QDate(2025, 7, 14), QTime(22, 59, 59), Qt::UTC),
        QDateTime(QDate(2025, 7, 14), QTime(23, 0, 0), Qt::UTC),
        QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(1999, 12, 31), QTime(12, 0, 1), Qt::UTC),
    };
    ZoneOffset zone;
    for (const QDateTime& utc : moments) {
        const QDateTime local = utc.toLocalTime();
        Clock::setManual(local);
        const qint64 localMs = LocalClock::nowMs();
        SCOPED_TRACE(local.toString(Qt::ISODateWithMs).toStdString());
        // The local milliseconds are the UTC milliseconds shifted by the zone's offset at that
        // moment, so both must give the same number.
        EXPECT_EQ(zone.toLocalMs(utc.toMSecsSinceEpoch()), localMs);
        EXPECT_EQ(LocalClock::timeText(localMs), local.toString("hh:mm:ss"));
        EXPECT_EQ(LocalClock::dateTimeText(localMs), local.toString("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(LocalClock::dateOf(localMs), local.date());
        EXPECT_EQ(LocalClock::toSD(localMs), SDDateTime::fromDateTime(local));
    }
}

// A negative value must be floored to the day before 1970, not truncated toward zero, which would
// put -1 ms on 1970-01-01.
TEST(LocalClock, DaysBeforeNineteenSeventyCountDownward) {
    const qint64 justBefore = -1; // 1969-12-31 23:59:59.999 local
    EXPECT_EQ(LocalClock::dateOf(justBefore), QDate(1969, 12, 31));
    EXPECT_EQ(LocalClock::timeText(justBefore), "23:59:59");
    EXPECT_EQ(LocalClock::toSD(justBefore).Day, LocalClock::kEpochDay - 1);
}

} // namespace
