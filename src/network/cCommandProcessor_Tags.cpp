/*
 * Expands the <QEV...> tags of a command line into text: date and time tags through a picture
 * formatter, log and user tags with fixed or empty values, and computer tags with names and ids
 * from the system and play-out interfaces. formatPicture walks a picture one letter run at a time.
 * replaceFormatTag finds one tag, cuts out its picture up to the closing '>', and splices in the
 * formatted result. ProcessQEVTags reads the clock once, so every date and time tag in one command
 * shows the same moment.
 */
#include "cCommandProcessor.h"

#include "Clock.h"
#include "IDateTimeUtility.h"
#include "IPlayoutGeneral.h"
#include "ISystemInfo.h"

#include <QLocale>

namespace {

// Formats a moment with a date and time picture: d dd ddd dddd, m mm mmm mmmm (minutes right
// after an hour), yy yyyy, h hh, n nn, s ss, AM/PM; other characters are copied.
QString formatPicture(const QDateTime& moment, const QString& picture) {
    // The C locale fixes day and month names whatever the system's language, so a picture gives
    // the same text on any machine.
    const QLocale c = QLocale::c();
    const QDate date = moment.date();
    const QTime time = moment.time();
    // Any AM/PM anywhere in the picture switches every hour run to the 12-hour clock, even one
    // that stands before it: at 13:05, "h AM/PM" gives "1 PM".
    const bool twelveHour = picture.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    QString out;
    // Set by an hour run and cleared by any other letter run, but not by copied characters, so in
    // "hh:mm" the colon keeps the minutes reading.
    bool afterHour = false;
    int i = 0;
    const int n = static_cast<int>(picture.size());
    // Counts how many characters from i on are the given letter, ignoring case; the caller has
    // already checked that picture[i] is one.
    const auto run = [&](QChar letter) {
        int k = i;
        while (k < n && picture[k].toLower() == letter)
            ++k;
        return k - i;
    };
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    // A run of one letter writes the value as it is, a longer run with two digits.
    const auto digits = [&two](int len, int v) { return len == 1 ? QString::number(v) : two(v); };
    while (i < n) {
        const QChar ch = picture[i].toLower();
        // Checked before the letter cases, so the M of AM/PM is never taken as a month or minute
        // run.
        if (picture.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (ch == QLatin1Char('d')) {
            const int len = run(ch);
            if (len <= 2)
                out += digits(len, date.day());
            else if (len == 3)
                out += c.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            i += len;
            afterHour = false;
        } else if (ch == QLatin1Char('m')) {
            const int len = run(ch);
            // An m run of one or two letters right after an hour gives minutes: at 09:07 "h:m"
            // gives "9:7" and "hh:mm" gives "09:07". A run of three or more is always a month
            // name.
            if (afterHour && len <= 2) {
                out += digits(len, time.minute());
            } else if (len <= 2) {
                out += digits(len, date.month());
            } else if (len == 3) {
                out += c.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += c.monthName(date.month(), QLocale::LongFormat);
            }
            i += len;
            afterHour = false;
        } else if (ch == QLatin1Char('n')) {
            const int len = run(ch);
            out += digits(len, time.minute());
            i += len;
            afterHour = false;
        } else if (ch == QLatin1Char('y')) {
            const int len = run(ch);
            // Two letters or fewer give the last two digits of the year, zero-padded; three or
            // more give the whole year.
            out += len <= 2 ? two(date.year() % 100) : QString::number(date.year());
            i += len;
            afterHour = false;
        } else if (ch == QLatin1Char('h')) {
            const int len = run(ch);
            int hour = time.hour();
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += digits(len, hour);
            i += len;
            afterHour = true;
        } else if (ch == QLatin1Char('s')) {
            const int len = run(ch);
            out += digits(len, time.second());
            i += len;
            afterHour = false;
        } else {
            // Every other character, separators and spaces included, is copied unchanged and
            // leaves afterHour as it was.
            out += picture[i];
            ++i;
        }
    }
    return out;
}

// Replaces the first "<tagWord picture>" when the picture is not empty and closed by ">".
void replaceFormatTag(QString& text, const QString& tagWord,
                      const std::function<QString(const QString&)>& format) {
    // Only the first occurrence of the tag is replaced; the tag word is matched without regard to
    // case.
    const qsizetype at = text.indexOf(tagWord, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    const qsizetype pictureStart = at + tagWord.size();
    // The picture ends at the first '>' after the tag word; with none, the text is left unchanged,
    // tag and all.
    const qsizetype close = text.indexOf(QLatin1Char('>'), pictureStart);
    if (close < 0)
        return;
    // For "<QEV_DATE_ dd/mm >" the picture is "dd/mm"; a tag with only blanks before its '>' stays
    // in the text.
    const QString picture = text.mid(pictureStart, close - pictureStart).trimmed();
    if (picture.isEmpty())
        return;
    // The whole tag, from its '<' through its '>', is replaced by the formatted picture.
    text = text.left(at) + format(picture) + text.mid(close + 1);
}

// Replaces every occurrence, ignoring case.
void replaceAll(QString& text, const QString& tag, const QString& value) {
    text.replace(tag, value, Qt::CaseInsensitive);
}

} // namespace

QString cCommandProcessor::ProcessQEVTags(const QString& fullCommand) const {
    // A line without any QEV tag is returned untouched, with no clock read and no replacements.
    if (!fullCommand.contains(QLatin1String("<QEV"), Qt::CaseInsensitive))
        return fullCommand;
    QString text = fullCommand;
    // One clock read serves every tag below, so a date tag and a time tag cannot straddle a change
    // of second or day.
    const QDateTime now = Clock::now();
    replaceFormatTag(text, QStringLiteral("<QEV_DATE_"),
                     [&](const QString& picture) { return formatPicture(now, picture); });
    replaceFormatTag(text, QStringLiteral("<QEV_TIME_"), [&](const QString& picture) {
        QString minutes = picture;
        // Only a lowercase n becomes m, which formatPicture then reads as minutes only right after
        // an hour run; an uppercase N is already a minute run.
        minutes.replace(QLatin1Char('n'), QLatin1Char('m'));
        return formatPicture(now, minutes);
    });
    // No play-out host reports the log's date or hour here: day 0 of the date serial and hour 0.
    replaceFormatTag(text, QStringLiteral("<QEV_LOGDATE_"), [](const QString& picture) {
        return formatPicture(QDateTime(QDate(1899, 12, 30), QTime(0, 0)), picture);
    });
    replaceAll(text, QStringLiteral("<QEV_LOGHOUR>"),
               IDateTimeUtility::SecondsToText(0, IDateTimeUtility::fmtTimeOfDay).left(2));
    replaceAll(text, QStringLiteral("<QEV_LOGMODE>"), QString());
    replaceAll(text, QStringLiteral("<QEV_CURRENTUSER>"), QString());
    // Checked again so that the computer-name and play-out lookups below are made only when a tag
    // remains after the cheap replacements.
    if (!text.contains(QLatin1String("<QEV"), Qt::CaseInsensitive))
        return text;
    replaceAll(text, QStringLiteral("<QEV_COMPUTERNAME>"), ISystemInfo::ComputerName());
    IPlayoutGeneral* general = playoutGeneral();
    replaceAll(text, QStringLiteral("<QEV_TAVRINCOMPUTERID>"),
               QString::number(general ? general->ComputerID() : 0));
    replaceAll(text, QStringLiteral("<QEV_TAVRINCOMPUTERNAME>"), computerNameInPlayout());
    return text;
}
