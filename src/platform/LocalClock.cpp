/*
 * Turns local-time milliseconds since 1970 into the day serial, the date and the fixed-width texts
 * of log stamps. Floor division keeps times before 1970 on the right day and time of day. nowMs
 * adds the zone's offset to the wall clock.
 */
#include "LocalClock.h"

#include "Clock.h"
#include "ZoneOffset.h"

namespace LocalClock {
namespace {

void appendTwoDigits(QString& text, int value) {
    text += QLatin1Char(char('0' + value / 10));
    text += QLatin1Char(char('0' + value % 10));
}

void appendTime(QString& text, qint64 localMs) {
    const int seconds = int(msOfDay(localMs) / 1000);
    appendTwoDigits(text, seconds / 3600);
    text += QLatin1Char(':');
    appendTwoDigits(text, seconds / 60 % 60);
    text += QLatin1Char(':');
    appendTwoDigits(text, seconds % 60);
}

} // namespace

qint64 msOfDay(qint64 localMs) {
    // For -1 ms, floorDivide gives -1, so the result is -1 + 86400000 = 86399999, 23:59:59.999 of
    // the day before.
    return localMs - floorDivide(localMs, kMsPerDay) * kMsPerDay;
}

qint64 nowMs() {
    // Each thread its own, so that no lock is needed.
    thread_local ZoneOffset zone;
    return zone.toLocalMs(Clock::nowMSecsSinceEpoch());
}

SDDateTime toSD(qint64 localMs) {
    const qint64 days = floorDivide(localMs, kMsPerDay);
    // Days are counted from kEpochDay; the time of day goes in as seconds.
    return {std::int32_t(kEpochDay + days), float(double(msOfDay(localMs)) / 1000.0)};
}

QDate dateOf(qint64 localMs) {
    return SDDateTime::serialBase().addDays(kEpochDay + floorDivide(localMs, kMsPerDay));
}

QString timeText(qint64 localMs) {
    QString text;
    text.reserve(8);
    appendTime(text, localMs);
    return text;
}

QString dateTimeText(qint64 localMs) {
    const QDate date = dateOf(localMs);
    // The year is padded to four digits; appendTwoDigits holds only values 0 to 99.
    QString text = QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    text.reserve(19);
    text += QLatin1Char('-');
    appendTwoDigits(text, date.month());
    text += QLatin1Char('-');
    appendTwoDigits(text, date.day());
    text += QLatin1Char(' ');
    appendTime(text, localMs);
    return text;
}

} // namespace LocalClock
