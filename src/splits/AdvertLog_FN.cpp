/*
 * Reads and writes fixed-column advert log lines. NormaliseAdLogLine picks an older layout from a
 * leading C with a colon in column 6, or a separator in column 5 or 6, and rebuilds that line in
 * the current layout, mostly through MakeAdLogLine. The Current readers then cut one field out by
 * its columns. MakeAdLogLine pads each field to its width and refuses a cart too long for its
 * field, and notes pass through EncodeAdLogNotes and DecodeAdLogNotes. Value is the number reader
 * behind times, lengths and cart offsets.
 */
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
// Padding the line to 99 characters puts the separator in column 100, so the notes start at this
// column.
constexpr int kNotesColumn = 101;
constexpr int kPaddedBeforeNotes = 99;
constexpr int kMinutesAndSeconds = 3;
constexpr int kShortCartWidth = 4;

// Columns counted from 1, both ends included; what lies beyond the line is simply missing.
QStringView columns(QStringView line, int first, int last) {
    // Example: columns(line, 15, 22) on a 20-character line starts at index 14 and takes min(8, 6)
    // = 6 characters; a first column past the end gives an empty view.
    const qsizetype from = first - 1;
    if (from >= line.size())
        return {};
    return line.sliced(from, std::min<qsizetype>(last - first + 1, line.size() - from));
}
QStringView columnsFrom(QStringView line, int first) {
    const qsizetype from = first - 1;
    return from >= line.size() ? QStringView() : line.sliced(from);
}

// Index counts from 1; a column past the end gives a null QChar, which matches none of the letters
// or separators the layout tests look for.
QChar column(QStringView line, int index) {
    return index <= line.size() ? line.at(index - 1) : QChar();
}

// Every padded field ends with exactly its width; a longer value keeps its first characters
// (a cart never comes here longer than its field).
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
    // For width 4 the range is -999 to 9999, so a negative value keeps one character for its sign;
    // 12345.0 gives "9999".
    const double most = std::pow(10.0, width) - 1.0;
    const double least = -(std::pow(10.0, width - 1) - 1.0);
    // Halves go to the even number, as the scheduling system's files expect.
    const double whole = std::clamp(std::nearbyint(static_cast<double>(length)), least, most);
    return QString::number(static_cast<qint64>(whole));
}

// A number in plain decimal, never in exponent form; beyond the 64-bit range it stops at
// the range's ends.
QString plainDecimal(double value) {
    // 2^63 itself is outside qint64, so values from it upward are caught before the cast below.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value))
        return QStringLiteral("0");
    if (value >= kTwoTo63)
        return QString::number(std::numeric_limits<qint64>::max());
    if (value <= -kTwoTo63)
        return QString::number(std::numeric_limits<qint64>::min());
    // A whole value prints with no point, e.g. 1234.0 gives "1234".
    if (value == std::trunc(value))
        return QString::number(static_cast<qint64>(value));
    // Fixed form of a very small fraction runs to a few hundred characters; values of 2^63 or more
    // never reach here, so the whole part is at most 19 digits.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

// Field ends lose their blanks only; a tab is part of the field.
QStringView withoutBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.sliced(first, last - first);
}

// Each 8-bit character to one 8-bit character: chain codes stay one byte a character.
QChar eightBitUpper(QChar c) {
    // Example: 'é' becomes 'É', but 'ÿ' (0xFF) would become U+0178, outside 8 bits, so it stays as
    // it is.
    const QChar mapped = c.toUpper();
    return c.unicode() > 0xFF || mapped.unicode() <= 0xFF ? mapped : c;
}
QString eightBitUpper(QStringView text) {
    QString upper = text.toString();
    for (QChar& c : upper)
        c = eightBitUpper(c);
    return upper;
}

// "MM:SS" as seconds; the older layout writes blanks where a digit is zero.
double minutesAndSecondsToSeconds(QStringView view) {
    QString text = view.toString();
    // Example: " 3: 5" becomes "03:05" before it is read.
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return IGeneralUtility::TextToSeconds(text, kMinutesAndSeconds);
}

// The older layouts' cart columns are narrower than the current one's: their lines always come.
QString fromCLayout(const QString& line) {
    // Time becomes "HH:MM:00" from columns 2-3 and 4-5, skipping the colon that marks the layout;
    // the chain code is empty and the length is MM:SS in columns 39-43.
    QString time = columns(line, 2, 3).toString();
    time += QLatin1Char(':');
    time += columns(line, 4, 5);
    time += QStringLiteral(":00");
    return MakeAdLogLine(time, QString(), columns(line, 9, 12).toString(),
                         columns(line, 13, 38).toString(), columns(line, 48, 79).toString(),
                         static_cast<float>(minutesAndSecondsToSeconds(columns(line, 39, 43))))
        .value_or(line);
}

// This layout's time, cart, chain code, title and length sit at other columns, its length reads as
// a plain number, and it has no scheduler reference.
QString fromBarLayout(const QString& line) {
    return MakeAdLogLine(columns(line, 6, 13).toString(), columns(line, 21, 24).toString(),
                         columns(line, 15, 19).toString(), columns(line, 26, 67).toString(),
                         QString(), static_cast<float>(Value(columns(line, 70, 73))))
        .value_or(line);
}

// The cart as its field takes it: blanks around a cart too long with them go.
std::optional<QString> cartField(const QString& cart, int width) {
    // Example at width 8: " 1234 " fits with its blanks and stays as it is; a cart of ten
    // characters that trims to "1234" gives "1234"; one that trims to nine characters gives no
    // field.
    if (cart.size() <= width)
        return cart;
    const QString trimmed = cart.trimmed();
    if (trimmed.size() <= width)
        return trimmed;
    return std::nullopt;
}

// HH:MM becomes HH:MM:SS, the cart widens from 4 to 8 and the length from 3 to 4 characters.
QString fromShortLayout(const QString& line) {
    // Trace: time 1-5 plus ":00" fills 1-8; separator, chain code and separator (6-11) land on
    // 9-14; four blanks widen the cart field; cart, separator, title and separator (12-47) land on
    // 19-54; one blank widens the length, so it and the reference (48-) start at 55 and 60, as the
    // Current readers expect.
    QString current = columns(line, 1, 5).toString();
    current += QStringLiteral(":00");
    current += columns(line, 6, 11);
    current += QString(4, QLatin1Char(' '));
    current += columns(line, 12, 47);
    current += QLatin1Char(' ');
    current += columnsFrom(line, 48);
    return current;
}

// Wider than withoutBlanks, which drops spaces only.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// A plain whole number (blanks, an optional sign, digits, then nothing that continues a
// number) without a general parser; its double is exact. Anything else: false.
bool wholeValue(QStringView text, double& result) {
    // Fast path for the common case; anything it refuses goes to the general reader in Value.
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && isBlank(text.at(i)))
        ++i;
    bool negative = false;
    if (i < size && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    std::uint64_t value = 0;
    int digits = 0;
    for (; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            // Fifteen decimal digits stay below 2^53, so the double conversion is exact; longer
            // numbers go to the general reader.
            if (++digits > 15)
                return false;
            value = value * 10 + (c - u'0');
        } else if (!isBlank(QChar(c))) {
            break;
        }
    }
    if (i < size) {
        const char16_t c = text.at(i).unicode();
        // A point, exponent or sign after the digits would continue the number, so the general
        // reader must take it.
        if (c == u'.' || c == u'e' || c == u'E' || c == u'-' || c == u'+')
            return false;
    }
    // No digit reads as no number, and that is a positive 0.
    result = digits == 0 ? 0.0
             : negative  ? -static_cast<double>(value)
                         : static_cast<double>(value);
    return true;
}

} // namespace

// Example: " 1.5e+2x" fails the fast path, gathers "1.5e+2" (blank skipped, sign allowed only
// right after 'e') and gives 150. Only ASCII digits are gathered, one point before any exponent,
// one exponent after a digit.
double Value(QStringView text) {
    double whole = 0.0;
    if (wholeValue(text, whole))
        return whole;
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

bool IsCurrentLayout(QStringView line) {
    const QChar first = column(line, 1);
    // These three tests are exactly those NormaliseAdLogLine makes, negated, so the two must
    // change together.
    return !((first == QLatin1Char('C') || first == QLatin1Char('c')) &&
             column(line, 6) == QLatin1Char(':')) &&
           column(line, 5) != kSeparator && column(line, 6) != kSeparator;
}

QStringView Normalised(QStringView line, QString& store) {
    // store is left untouched for a current line; for an older one the returned view points into
    // store, which must outlive it.
    if (IsCurrentLayout(line))
        return line;
    store = NormaliseAdLogLine(line.toString());
    return store;
}

QString NormaliseAdLogLine(const QString& line) {
    const QChar first = column(line, 1);
    // A line matching none of the tests counts as current and comes back unchanged.
    if ((first == QLatin1Char('C') || first == QLatin1Char('c')) &&
        column(line, 6) == QLatin1Char(':'))
        return fromCLayout(line);
    if (column(line, 5) == kSeparator)
        return fromBarLayout(line);
    if (column(line, 6) == kSeparator)
        return fromShortLayout(line);
    return line;
}

namespace Current {

float Time(QStringView line) {
    // Example: "09:15:30" gives 9*3600 + 15*60 + 30 = 33330; a blank in a two-digit field reads
    // through Value, so " 9" gives 9.
    return static_cast<float>(Value(columns(line, 1, 2)) * 3600.0 +
                              Value(columns(line, 4, 5)) * 60.0 + Value(columns(line, 7, 8)));
}

float Length(QStringView line) {
    return static_cast<float>(Value(columns(line, 55, 58)));
}

QString SchedulerRef(QStringView line) {
    // Stops at column 99, before the separator that precedes the notes; blanks are kept.
    return columns(line, 60, 99).toString();
}

QString Notes(QStringView line) {
    const QStringView notes = withoutBlanks(columnsFrom(line, kNotesColumn));
    if (notes.isEmpty())
        return QString();
    // A line written by other software with a broken escape keeps its notes as they stand
    // rather than spoiling the whole break.
    const QString text = notes.toString();
    bool ok = true;
    const QString decoded = DecodeAdLogNotes(text, &ok);
    return ok ? decoded : text;
}

QString Title(QStringView line) {
    return withoutBlanks(columns(line, 24, 53)).toString();
}

QString Cart(QStringView line, int hdOffset) {
    const QStringView cart = withoutBlanks(columns(line, 15, 22));
    if (hdOffset == 0)
        return cart.toString();
    // Example: cart "1234" with offset 5000 gives "6234"; a cart that reads as 0, such as an empty
    // or non-numeric one, comes back as it stands.
    const double number = Value(cart);
    if (number == 0.0)
        return cart.toString();
    return plainDecimal(number + hdOffset);
}

QString ChainCode(QStringView line) {
    return eightBitUpper(withoutBlanks(columns(line, 10, 13)));
}

bool HasChainCode(QStringView line, QStringView upperCode) {
    // Compares character by character against the capitals given, giving what ChainCode(line) ==
    // upperCode would without building the upper-case copy.
    const QStringView code = withoutBlanks(columns(line, 10, 13));
    if (code.size() != upperCode.size())
        return false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (eightBitUpper(code.at(i)) != upperCode.at(i))
            return false;
    }
    return true;
}

} // namespace Current

float GetAdLogLineTime(const QString& line) {
    // -1 keeps an empty line apart from a line whose time is midnight; each of these readers
    // normalises a copy of the line.
    return line.isEmpty() ? -1.0f : Current::Time(NormaliseAdLogLine(line));
}

float GetAdLogLineLength(const QString& line) {
    return line.isEmpty() ? -1.0f : Current::Length(NormaliseAdLogLine(line));
}

QString GetAdLogLineSchedulerRef(const QString& line) {
    return line.isEmpty() ? QString() : Current::SchedulerRef(NormaliseAdLogLine(line));
}

QString GetAdLogLineNotes(const QString& line) {
    return line.isEmpty() ? QString() : Current::Notes(NormaliseAdLogLine(line));
}

QString GetAdLogLineTitle(const QString& line) {
    return line.isEmpty() ? QString() : Current::Title(NormaliseAdLogLine(line));
}

QString GetAdLogLineCart(const QString& line, int hdOffset) {
    return line.isEmpty() ? QStringLiteral("0") : Current::Cart(NormaliseAdLogLine(line), hdOffset);
}

QString GetAdLogLineChainCode(const QString& line) {
    return line.isEmpty() ? QString() : Current::ChainCode(NormaliseAdLogLine(line));
}

QString CartRefusal(const QString& cart, bool shortLayout) {
    // Uses the same width and cartField test as MakeAdLogLine, so an empty answer means
    // MakeAdLogLine builds a line for that cart and layout.
    const int width = shortLayout ? kShortCartWidth : kCartWidth;
    if (cartField(cart, width))
        return QString();
    return QStringLiteral("a log line holds a cart of at most %1 characters").arg(width);
}

std::optional<QString> MakeAdLogLine(const QString& timeText, const QString& chainCode,
                                     const QString& cart, const QString& title,
                                     const QString& schedulerRef, float length, bool shortLayout,
                                     const QString& notes) {
    const std::optional<QString> field =
        cartField(cart, shortLayout ? kShortCartWidth : kCartWidth);
    if (!field)
        return std::nullopt;
    if (shortLayout) {
        // Fields 5, 4, 4, 30 and 3 wide; notes are not written in this layout.
        return leftAligned(timeText, 5) + kSeparator + leftAligned(chainCode, 4) + kSeparator +
               rightAligned(*field, kShortCartWidth) + kSeparator + leftAligned(title, 30) +
               kSeparator + rightAligned(lengthText(length, 3), 3) + kSeparator + schedulerRef;
    }
    // Widths 8, 4, 8, 30 and 4 with separators put the cart at 15-22, the title at 24-53, the
    // length at 55-58 and the reference from 60, the columns the Current readers cut.
    QString line = leftAligned(timeText, 8) + kSeparator + leftAligned(chainCode, 4) + kSeparator +
                   rightAligned(*field, kCartWidth) + kSeparator + leftAligned(title, 30) +
                   kSeparator + rightAligned(lengthText(length, 4), 4) + kSeparator + schedulerRef;
    if (!notes.isEmpty())
        line = line.leftJustified(kPaddedBeforeNotes) + kSeparator + EncodeAdLogNotes(notes);
    return line;
}

std::optional<QString> MakeAdLogLineFromSeconds(float timeSeconds, const QString& chainCode,
                                                const QString& cart, const QString& title,
                                                const QString& schedulerRef, float length,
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
        // Two hexadecimal digits give at most 0xFF, so the code fits one QChar.
        decoded += QChar(code);
        i += digits;
    }
    return decoded;
}

QString EncodeAdLogNotes(const QString& text) {
    QString encoded;
    encoded.reserve(text.size());
    // Example: "50% off|now" gives "50%25+off%7Cnow"; control characters such as line breaks are
    // escaped too, and characters above 0xFF pass unchanged.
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
