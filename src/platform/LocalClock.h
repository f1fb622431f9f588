#pragma once

#include "SDDateTime.h"

#include <QDate>
#include <QString>

#include <cstdint>

// The wall clock's local time as plain milliseconds, for what stamps every line: the log files
// and the connection logs. The zone's offset is looked up once a minute (ZoneOffset).
namespace LocalClock {

inline constexpr qint64 kMsPerMinute = 60 * 1000;
inline constexpr qint64 kMsPerDay = 24 * 60 * kMsPerMinute;
// 1 January 1970 as a day serial.
inline constexpr std::int32_t kEpochDay = 25569;

inline constexpr qint64 floorDivide(qint64 value, qint64 divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// Now on the wall clock (Clock), as milliseconds since 1970-01-01 00:00 local time.
qint64 nowMs();

qint64 msOfDay(qint64 localMs);
SDDateTime toSD(qint64 localMs);
QDate dateOf(qint64 localMs);
// "hh:mm:ss"
QString timeText(qint64 localMs);
// "yyyy-MM-dd hh:mm:ss"
QString dateTimeText(qint64 localMs);

} // namespace LocalClock
