/*
 * Adds the local zone's offset to a UTC time, asking Qt for the offset again only when the minute
 * changes.
 */
#include "ZoneOffset.h"

#include "LocalClock.h"

#include <QDateTime>

qint64 ZoneOffset::toLocalMs(qint64 utcMs) {
    const qint64 minute = LocalClock::floorDivide(utcMs, LocalClock::kMsPerMinute);
    if (minute != m_minute) {
        m_offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
        m_minute = minute;
    }
    return utcMs + m_offsetMs;
}
