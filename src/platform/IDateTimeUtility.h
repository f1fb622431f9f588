#pragma once

#include "SDDateTime.h"

#include <QDateTime>
#include <QString>

// Date and time conversions between wall time, SDDateTime records and texts.
class IDateTimeUtility {
public:
    // Format codes of SecondsToText.
    enum Format {
        fmtHundredths = 1,   // "hh:mm:ss.hh"
        fmtHMS = 2,          // "hh:mm:ss"
        fmtMinSec = 3,       // "mm:ss"
        fmtTimeOfDay = 4,    // "hh:mm:ss" of a time of day (wraps at midnight)
        fmtHourHeading = 14, // "hh:mm"
        fmtPlayerLong = 22,  // "h:mm:ss.t" for items of an hour or longer
        fmtPlayerShort = 23, // "m:ss.t"
        fmtDuration = 202,   // "m:ss", or "h:mm:ss" from an hour on
    };

    static QString SecondsToText(double seconds, int format);

    static SDDateTime NowSD();
    static SDDateTime DateToSD(const QDateTime& moment);
    static SDDateTime DayTimeToSD(std::int32_t day, float seconds);
    static QDateTime SDToDateTime(const SDDateTime& moment);
    static SDDateTime AddSeconds(const SDDateTime& moment, double seconds);
    // Seconds from the moment until now; negative while it lies ahead.
    static double SecondsSince(const SDDateTime& moment);
    static bool SDEqual(const SDDateTime& a, const SDDateTime& b);
    // Reads "YYYY-MM-DD" "T" "hh:mm:ss[.fff]"; false, and the record untouched, when it is not one.
    static bool ParseISODateTime(const QString& text, SDDateTime& moment);

    // A file's modification time as UTC, and the local/UTC pair the update check uses.
    static QDateTime FileModifiedUTC(const QString& path);
    static QDateTime LocalToUTC(const QDateTime& local);
    static QDateTime UTCToLocal(const QDateTime& utc);
};
