#include "AdvertLog_FN.h"
#include "HexDigit.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace AdvertLog_FN {
namespace {

constexpr QChar kSeparator = QLatin1Char('|');
constexpr int kNotesColumn = 101;
constexpr int kPaddedBeforeNotes = 99;
constexpr int kMinutesAndSeconds = 3;

// Columns counted from 1, both ends included; what lies beyond the line is simply missing.
QString columns(const QString& line, int first, int last) {
    return line.mid(first - 1, last - first + 1);
}
QString columnsFrom(const QString& line, int first) {
    return line.mid(first - 1);
}

QChar column(const QString& line, int index) {
    return index <= line.size() ? line.at(index - 1) : QChar();
}

// Every padded field ends with exactly its width; a longer value keeps its first characters.
QString leftAligned(const QString& text, int width) {
    return text.left(width).leftJustified(width);
}
QString rightAligned(const QString& text, int width) {
    return text.left(width).rightJustified(width);
}

// Whole seconds in plain decimal, held to what a field of the width can show.
QString lengthText(float length, int width) {
    if (std::isnan(length))
        return QStringLiteral("0");
    const double most = std::pow(10.0, width) - 1.0;
    const double least = -(std::pow(10.0, width - 1) - 1.0);
    // Halves go to the even number, as the scheduling system's files expect.
    const double whole = std::clamp(std::nearbyint(static_cast<double>(length)), least, most);
    return QString::number(static_cast<qint64>(whole));
}

// A number in plain decimal, never in exponent form; beyond the 64-bit range it stops at
// the range's ends.
QString plainDecimal(double value) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value))
        return QStringLiteral("0");
    if (value >= kTwoTo63)
        return QString::number(std::numeric_limits<qint64>::max());
    if (value <= -kTwoTo63)
        return QString::number(std::numeric_limits<qint64>::min());
    if (value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Field ends lose their blanks only; a tab is part of the field.
QString withoutBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// Each 8-bit character to one 8-bit character: chain codes stay one byte a character.
QString eightBitUpper(const QString& text) {
    QString upper = text;
    for (QChar& c : upper) {
        const QChar mapped = c.toUpper();
        if (c.unicode() > 0xFF || mapped.unicode() <= 0xFF)
            c = mapped;
    }
    return upper;
}

// "MM:SS" as seconds; the older layout writes blanks where a digit is zero.
double minutesAndSecondsToSeconds(QString text) {
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return IGeneralUtility::TextToSeconds(text, kMinutesAndSeconds);
}

QString fromCLayout(const QString& line) {
    const QString time =
        columns(line, 2, 3) + QLatin1Char(':') + columns(line, 4, 5) + QStringLiteral(":00");
    return MakeAdLogLine(time, QString(), columns(line, 9, 12), columns(line, 13, 38),
                         columns(line, 48, 79),
                         static_cast<float>(minutesAndSecondsToSeconds(columns(line, 39, 43))));
}

QString fromBarLayout(const QString& line) {
    return MakeAdLogLine(columns(line, 6, 13), columns(line, 21, 24), columns(line, 15, 19),
                         columns(line, 26, 67), QString(),
                         static_cast<float>(Value(columns(line, 70, 73))));
}

// HH:MM becomes HH:MM:SS, the cart widens from 4 to 8 and the length from 3 to 4 characters.
QString fromShortLayout(const QString& line) {
    return columns(line, 1, 5) + QStringLiteral(":00") + columns(line, 6, 11) +
           QString(4, QLatin1Char(' ')) + columns(line, 12, 47) + QLatin1Char(' ') +
           columnsFrom(line, 48);
}

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

} // namespace

double Value(const QString& text) {
    QString number;
    bool seenDigit = false;
    bool seenPoint = false;
    bool seenExponent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isBlank(c))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
            seenDigit = true;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) &&
                   (number.isEmpty() || number.back() == QLatin1Char('e'))) {
            number += c;
        } else if (c == QLatin1Char('.') && !seenPoint && !seenExponent) {
            number += c;
            seenPoint = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && seenDigit && !seenExponent) {
            number += QLatin1Char('e');
            seenExponent = true;
        } else {
            break;
        }
    }
    // Drop an unfinished tail ("12e", "12e-", "-") so the rest still reads.
    while (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.'))
        number.chop(1);
    bool ok = false;
    const double result = number.toDouble(&ok);
    return ok ? result : 0.0;
}

QString NormaliseAdLogLine(const QString& line) {
    const QChar first = column(line, 1);
    if ((first == QLatin1Char('C') || first == QLatin1Char('c')) &&
        column(line, 6) == QLatin1Char(':'))
        return fromCLayout(line);
    if (column(line, 5) == kSeparator)
        return fromBarLayout(line);
    if (column(line, 6) == kSeparator)
        return fromShortLayout(line);
    return line;
}

float GetAdLogLineTime(const QString& line) {
    if (line.isEmpty())
        return -1.0f;
    const QString current = NormaliseAdLogLine(line);
    return static_cast<float>(Value(columns(current, 1, 2)) * 3600.0 +
                              Value(columns(current, 4, 5)) * 60.0 + Value(columns(current, 7, 8)));
}

float GetAdLogLineLength(const QString& line) {
    if (line.isEmpty())
        return -1.0f;
    return static_cast<float>(Value(columns(NormaliseAdLogLine(line), 55, 58)));
}

QString GetAdLogLineSchedulerRef(const QString& line) {
    if (line.isEmpty())
        return QString();
    return columns(NormaliseAdLogLine(line), 60, 99);
}

QString GetAdLogLineNotes(const QString& line) {
    if (line.isEmpty())
        return QString();
    const QString notes = withoutBlanks(columnsFrom(NormaliseAdLogLine(line), kNotesColumn));
    if (notes.isEmpty())
        return QString();
    // A line written by other software with a broken escape keeps its notes as they stand
    // rather than spoiling the whole break.
    bool ok = true;
    const QString decoded = DecodeAdLogNotes(notes, &ok);
    return ok ? decoded : notes;
}

QString GetAdLogLineTitle(const QString& line) {
    if (line.isEmpty())
        return QString();
    return withoutBlanks(columns(NormaliseAdLogLine(line), 24, 53));
}

QString GetAdLogLineCart(const QString& line, int hdOffset) {
    if (line.isEmpty())
        return QStringLiteral("0");
    const QString cart = withoutBlanks(columns(NormaliseAdLogLine(line), 15, 22));
    const double number = Value(cart);
    if (hdOffset == 0 || number == 0.0)
        return cart;
    return plainDecimal(number + hdOffset);
}

QString GetAdLogLineChainCode(const QString& line) {
    if (line.isEmpty())
        return QString();
    return eightBitUpper(withoutBlanks(columns(NormaliseAdLogLine(line), 10, 13)));
}

QString MakeAdLogLine(const QString& timeText, const QString& chainCode, const QString& cart,
                      const QString& title, const QString& schedulerRef, float length,
                      bool shortLayout, const QString& notes) {
    if (shortLayout) {
        return leftAligned(timeText, 5) + kSeparator + leftAligned(chainCode, 4) + kSeparator +
               rightAligned(cart, 4) + kSeparator + leftAligned(title, 30) + kSeparator +
               rightAligned(lengthText(length, 3), 3) + kSeparator + schedulerRef;
    }
    QString line = leftAligned(timeText, 8) + kSeparator + leftAligned(chainCode, 4) + kSeparator +
                   rightAligned(cart, 8) + kSeparator + leftAligned(title, 30) + kSeparator +
                   rightAligned(lengthText(length, 4), 4) + kSeparator + schedulerRef;
    if (!notes.isEmpty())
        line = line.leftJustified(kPaddedBeforeNotes) + kSeparator + EncodeAdLogNotes(notes);
    return line;
}

QString MakeAdLogLineFromSeconds(float timeSeconds, const QString& chainCode, const QString& cart,
                                 const QString& title, const QString& schedulerRef, float length,
                                 bool shortLayout, const QString& notes) {
    return MakeAdLogLine(
        IDateTimeUtility::SecondsToText(timeSeconds, IDateTimeUtility::fmtTimeOfDay).left(8),
        chainCode, cart, title, schedulerRef, length, shortLayout, notes);
}

QString DecodeAdLogNotes(const QString& text, bool* ok) {
    if (ok)
        *ok = true;
    QString plain = text;
    plain.replace(QLatin1Char('+'), QLatin1Char(' '));
    if (!plain.contains(QLatin1Char('%')))
        return plain;

    QString decoded;
    decoded.reserve(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c != QLatin1Char('%')) {
            decoded += c;
            continue;
        }
        // Two digits, or the single last character of the text.
        const qsizetype digits = std::min<qsizetype>(2, plain.size() - i - 1);
        int code = digits > 0 ? 0 : -1;
        for (qsizetype d = 1; d <= digits && code >= 0; ++d) {
            const int digit = HexDigitValue(plain.at(i + d));
            code = digit < 0 ? -1 : code * 16 + digit;
        }
        if (code < 0) {
            if (ok)
                *ok = false;
            return text;
        }
        decoded += QChar(code);
        i += digits;
    }
    return decoded;
}

QString EncodeAdLogNotes(const QString& text) {
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            encoded += QLatin1Char('+');
        } else if (u < 0x20 || u == u'%' || u == u'+' || u == u'|' || (u >= 0x7f && u <= 0xff)) {
            encoded += QLatin1Char('%') +
                       QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
        } else {
            encoded += c;
        }
    }
    return encoded;
}

} // namespace AdvertLog_FN
