/*
 * Converts between seconds, texts, QDateTime and SDDateTime records. SecondsToText rounds the
 * magnitude to the smallest unit each format shows and prints it through snprintf into a fixed
 * buffer. The record conversions go through SDDateTime's fromDateTime/toDateTime, and Clock::now()
 * supplies the present.
 */
#include "IDateTimeUtility.h"

#include "Clock.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Formatted in one go: a time text is made for every break and every line shown.
template <class... Fields> QString textOf(const char* pattern, Fields... fields) {
    // snprintf cuts longer output to the buffer. The clamp keeps fromLatin1 inside the buffer, and
    // a negative return gives an empty text.
    char buffer[96];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, fields...);
    return QString::fromLatin1(buffer, std::clamp(length, 0, int{sizeof buffer} - 1));
}

} // namespace

QString IDateTimeUtility::SecondsToText(double seconds, int format) {
    // The sign is printed separately and every field is computed from the magnitude, so no field
    // comes out negative.
    const char* const sign = seconds < 0 ? "-" : "";
    const double magnitude = std::fabs(seconds);
    // Each unit is rounded on its own so that fields carry over. For example, 59.996 gives 6000
    // hundredths and prints "00:01:00.00", not "00:00:59.100".
    const long long hundredths = std::llround(magnitude * 100.0);
    const long long tenths = std::llround(magnitude * 10.0);
    const long long whole = std::llround(magnitude);
    switch (format) {
    // For example, 3725.456 gives 372546 hundredths, a total of 3725 seconds, and the text
    // "01:02:05.46".
    case fmtHundredths: {
        const long long total = hundredths / 100;
        return textOf("%s%02lld:%02lld:%02lld.%02lld", sign, total / 3600, (total / 60) % 60,
                      total % 60, hundredths % 100);
    }
    // Minutes do not wrap into hours: 3725 prints as "62:05".
    case fmtMinSec:
        return textOf("%s%02lld:%02lld", sign, whole / 60, whole % 60);
    // The sign is dropped and the value wraps at a day: 90000 prints as "01:00:00".
    case fmtTimeOfDay: {
        const long long total = whole % 86400;
        return textOf("%02lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
    }
    case fmtHourHeading: {
        const long long total = whole % 86400;
        return textOf("%02lld:%02lld", total / 3600, (total / 60) % 60);
    }
    case fmtPlayerLong: {
        // Hours are not padded: 3725.44 gives 37254 tenths and prints as "1:02:05.4".
        const long long total = tenths / 10;
        return textOf("%s%lld:%02lld:%02lld.%lld", sign, total / 3600, (total / 60) % 60,
                      total % 60, tenths % 10);
    }
    case fmtPlayerShort:
        // Minutes are counted in tenths: 125.36 gives 1254 tenths, which prints as "2:05.4".
        return textOf("%s%lld:%02lld.%lld", sign, tenths / 600, (tenths / 10) % 60, tenths % 10);
    case fmtDuration:
        // The hour test uses the rounded value, so 3599.6 prints as "1:00:00".
        if (whole >= 3600)
            return textOf("%s%lld:%02lld:%02lld", sign, whole / 3600, (whole / 60) % 60,
                          whole % 60);
        return textOf("%s%lld:%02lld", sign, whole / 60, whole % 60);
    case fmtHMS:
    // Unknown codes fall back to this format, and its hours do not wrap.
    default:
        return textOf("%s%02lld:%02lld:%02lld", sign, whole / 3600, (whole / 60) % 60, whole % 60);
    }
}

SDDateTime IDateTimeUtility::NowSD() {
    return DateToSD(Clock::now());
}

SDDateTime IDateTimeUtility::DateToSD(const QDateTime& moment) {
    return SDDateTime::fromDateTime(moment);
}

SDDateTime IDateTimeUtility::DayTimeToSD(std::int32_t day, float seconds) {
    return {day, seconds};
}

QDateTime IDateTimeUtility::SDToDateTime(const SDDateTime& moment) {
    return moment.toDateTime();
}

SDDateTime IDateTimeUtility::AddSeconds(const SDDateTime& moment, double seconds) {
    // The offset is rounded to milliseconds and added by QDateTime, which carries it across days.
    return DateToSD(moment.toDateTime().addMSecs(std::llround(seconds * 1000.0)));
}

double IDateTimeUtility::SecondsSince(const SDDateTime& moment) {
    // msecsTo counts whole milliseconds, so the result has a resolution of one millisecond.
    return moment.toDateTime().msecsTo(Clock::now()) / 1000.0;
}

bool IDateTimeUtility::SDEqual(const SDDateTime& a, const SDDateTime& b) {
    // Times travel as texts with whole seconds or milliseconds: compare to the millisecond.
    return a.Day == b.Day && std::llround(a.Seconds * 1000.0) == std::llround(b.Seconds * 1000.0);
}

bool IDateTimeUtility::ParseISODateTime(const QString& text, SDDateTime& moment) {
    // Allows surrounding blanks and a lower-case "t", and takes no time zone. Month, day, hour and
    // minute may have one or two digits, and the seconds any number of decimals.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})T(\d{1,2}):(\d{1,2}):(\d{1,2}(?:\.\d+)?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const int hours = match.captured(4).toInt();
    const int minutes = match.captured(5).toInt();
    const double seconds = match.captured(6).toDouble();
    // The digit counts still allow values such as 2023-02-30 or minute 75, which are refused here;
    // a leap second of 60 is refused too.
    if (!date.isValid() || hours > 23 || minutes > 59 || seconds >= 60.0)
        return false;
    // The record holds the date and the seconds since its midnight: "2024-03-05T01:02:03.5" gives
    // 3723.5.
    moment = SDDateTime::fromDate(date, hours * 3600.0 + minutes * 60.0 + seconds);
    return true;
}

QDateTime IDateTimeUtility::FileModifiedUTC(const QString& path) {
    return QFileInfo(path).lastModified().toUTC();
}

QDateTime IDateTimeUtility::LocalToUTC(const QDateTime& local) {
    return local.toUTC();
}

QDateTime IDateTimeUtility::UTCToLocal(const QDateTime& utc) {
    return utc.toLocalTime();
}
