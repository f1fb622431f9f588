#include "IDateTimeUtility.h"

#include "Clock.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString IDateTimeUtility::SecondsToText(double seconds, int format) {
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(seconds);
    const qint64 hundredths = std::llround(magnitude * 100.0);
    const qint64 tenths = std::llround(magnitude * 10.0);
    const qint64 whole = std::llround(magnitude);
    const auto hms = [](qint64 total, qint64& h, qint64& m, qint64& s) {
        h = total / 3600;
        m = (total / 60) % 60;
        s = total % 60;
    };
    qint64 h = 0, m = 0, s = 0;
    switch (format) {
    case fmtHundredths:
        hms(hundredths / 100, h, m, s);
        return sign + twoDigits(h) + ':' + twoDigits(m) + ':' + twoDigits(s) + '.' +
               twoDigits(hundredths % 100);
    case fmtMinSec:
        return sign + twoDigits(whole / 60) + ':' + twoDigits(whole % 60);
    case fmtTimeOfDay:
        hms(whole % 86400, h, m, s);
        return twoDigits(h) + ':' + twoDigits(m) + ':' + twoDigits(s);
    case fmtHourHeading:
        hms(whole % 86400, h, m, s);
        return twoDigits(h) + ':' + twoDigits(m);
    case fmtPlayerLong:
        hms(tenths / 10, h, m, s);
        return sign + QString::number(h) + ':' + twoDigits(m) + ':' + twoDigits(s) + '.' +
               QString::number(tenths % 10);
    case fmtPlayerShort:
        return sign + QString::number(tenths / 600) + ':' + twoDigits((tenths / 10) % 60) + '.' +
               QString::number(tenths % 10);
    case fmtDuration:
        hms(whole, h, m, s);
        if (h > 0)
            return sign + QString::number(h) + ':' + twoDigits(m) + ':' + twoDigits(s);
        return sign + QString::number(m) + ':' + twoDigits(s);
    case fmtHMS:
    default:
        hms(whole, h, m, s);
        return sign + twoDigits(h) + ':' + twoDigits(m) + ':' + twoDigits(s);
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
    return DateToSD(moment.toDateTime().addMSecs(std::llround(seconds * 1000.0)));
}

double IDateTimeUtility::SecondsSince(const SDDateTime& moment) {
    return moment.toDateTime().msecsTo(Clock::now()) / 1000.0;
}

bool IDateTimeUtility::SDEqual(const SDDateTime& a, const SDDateTime& b) {
    // Times travel as texts with whole seconds or milliseconds: compare to the millisecond.
    return a.Day == b.Day && std::llround(a.Seconds * 1000.0) == std::llround(b.Seconds * 1000.0);
}

bool IDateTimeUtility::ParseISODateTime(const QString& text, SDDateTime& moment) {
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
    if (!date.isValid() || hours > 23 || minutes > 59 || seconds >= 60.0)
        return false;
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
