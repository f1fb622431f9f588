#pragma once

#include <QtGlobal>

#include <limits>

// Local wall time from UTC without a time-zone look-up each time: a conversion of Qt's reads
// the zone again, which is too dear for what runs on every line or tick. Zones change their
// offset only on a whole minute, so the offset is looked up again in each new minute.
class ZoneOffset {
public:
    // Milliseconds since 1970-01-01 00:00 local time.
    qint64 toLocalMs(qint64 utcMs);

private:
    qint64 m_offsetMs = 0;
    qint64 m_minute = std::numeric_limits<qint64>::min();
};
