/*
 * Keeps process-wide settings in one lazily created GeneralState, written by the setters and read
 * back without locking. The remaining helpers work on text: word splitting with 1-based positions,
 * "%XX" field coding, attribute building, time parsing, hex numbers, key filtering and eliding.
 */
#include "IGeneralUtility.h"
#include "HexDigit.h"

#include <QFontMetrics>
#include <QUuid>

namespace {

struct GeneralState {
    IGeneralUtility::Application application;
    int debugLevel = 0;
    QString debugPath;
    QString startupOptions;
};

GeneralState& state() {
    // Built on first use, so callers in any translation unit find it constructed.
    static GeneralState s;
    return s;
}

bool mustEncode(QChar c) {
    // Everything else passes through unchanged, including non-ASCII characters.
    return c == QLatin1Char(',') || c == QLatin1Char('|') || c == QLatin1Char('%') ||
           c.unicode() < 0x20;
}

} // namespace

void IGeneralUtility::SetApplication(const Application& application) {
    state().application = application;
}
const IGeneralUtility::Application& IGeneralUtility::GetApplication() {
    return state().application;
}

int IGeneralUtility::DebugLevel() {
    return state().debugLevel;
}
void IGeneralUtility::SetDebugLevel(int level) {
    state().debugLevel = level;
}
QString IGeneralUtility::DebugPath() {
    return state().debugPath;
}
void IGeneralUtility::SetDebugPath(const QString& path) {
    state().debugPath = path;
}
QString IGeneralUtility::StartupOptions() {
    return state().startupOptions;
}
void IGeneralUtility::SetStartupOptions(const QString& options) {
    state().startupOptions = options;
}

QString IGeneralUtility::PadLeft(const QString& text, int width, QChar fill) {
    return text.rightJustified(width, fill, false);
}

QString IGeneralUtility::NextWord(const QString& text, int start, const QString& delimiter,
                                  int& foundAt, bool ignoreCase) {
    // Positions are 1-based, and a start below 1 counts as 1. For example, NextWord("ab cd", 1, "
    // ") returns "ab" with foundAt 3.
    const qsizetype from = std::max(start, 1) - 1;
    // A start past the end yields an empty word and foundAt 0.
    if (from >= text.size()) {
        foundAt = 0;
        return QString();
    }
    const qsizetype at =
        delimiter.isEmpty()
            ? -1
            : text.indexOf(delimiter, from, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    if (at < 0) {
        foundAt = 0;
        return text.mid(from);
    }
    foundAt = static_cast<int>(at) + 1;
    return text.mid(from, at - from);
}

QString IGeneralUtility::FirstWord(const QString& text) {
    int foundAt = 0;
    return NextWord(text, 1, QStringLiteral(" "), foundAt);
}

QString IGeneralUtility::EncodeField(const QString& text) {
    QString encoded;
    encoded.reserve(text.size());
    // Every encoded character is below 0x80, so two hex digits always suffice: "," becomes "%2C".
    for (const QChar c : text) {
        if (mustEncode(c))
            encoded += QLatin1Char('%') + NumberToHex(c.unicode(), 2);
        else
            encoded += c;
    }
    return encoded;
}

QString IGeneralUtility::DecodeField(const QString& text) {
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both digits must be present and hexadecimal in either case; "a%2Cb" decodes to "a,b".
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() &&
            HexDigitValue(text.at(i + 1)) >= 0 && HexDigitValue(text.at(i + 2)) >= 0) {
            // Any two-digit escape is decoded, even one that EncodeField would not produce: "%41"
            // gives "A".
            decoded += QChar(HexDigitValue(text.at(i + 1)) * 16 + HexDigitValue(text.at(i + 2)));
            i += 2;
        } else {
            decoded += text.at(i); // an incomplete escape stays as it stands
        }
    }
    return decoded;
}

QString IGeneralUtility::DecodeParameterValue(const QString& text) {
    return DecodeField(text);
}

QString IGeneralUtility::AddAttribute(const QString& text, const QString& name,
                                      const QString& value, const QString& sign,
                                      const QString& separator) {
    const bool quote =
        (!separator.isEmpty() && value.contains(separator)) || value.contains(QLatin1Char('"'));
    QString written = value;
    if (quote) {
        // Quotes are dropped, not escaped: the value say "hi" is written as "say hi" between
        // quotes.
        written.remove(QLatin1Char('"')); // a quoted value ends at the next quote
        written = QLatin1Char('"') + written + QLatin1Char('"');
    }
    const QString attribute = name + sign + written;
    // An empty text gets the attribute without a leading separator.
    return text.isEmpty() ? attribute : text + separator + attribute;
}

QString IGeneralUtility::NewGUID() {
    // Braced and upper-cased, so the text is 38 characters long.
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

double IGeneralUtility::TextToSeconds(const QString& text, int format) {
    // Parts are read as base-60 digits: "1:02:03" gives 3723, and a part that is not a number
    // counts as 0.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    double seconds = 0.0;
    for (const QString& part : parts) {
        bool ok = false;
        const double value = part.trimmed().toDouble(&ok);
        seconds = seconds * 60.0 + (ok ? value : 0.0);
    }
    // "mm:ss" read as format 2 would be hours and minutes: the format fixes the first unit.
    if (format == 2 && parts.size() == 2)
        seconds *= 60.0;
    return seconds;
}

QString IGeneralUtility::NumberToHex(qint64 number, int digits) {
    // rightJustified does not truncate, so a longer number is kept whole: 0x1234 with 2 digits
    // gives "1234".
    return QString::number(number, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

bool IGeneralUtility::IsCharInClass(QChar character, int characterClass) {
    switch (characterClass) {
    case 1:
        // Class 1 allows digits, the minus sign and the decimal point.
        return character.isDigit() || character == QLatin1Char('-') ||
               character == QLatin1Char('.');
    case 2:
        // Class 2 allows ASCII letters and digits plus "-", "_", "." and "~".
        return (character.unicode() < 128 && character.isLetterOrNumber()) ||
               QStringLiteral("-_.~").contains(character);
    default:
        // Any other class code accepts every character.
        return true;
    }
}

int IGeneralUtility::FilterKeyPress(int keyCode, int characterClass) {
    constexpr int kBackspace = 8;
    // All codes below 32, backspace among them, pass unfiltered.
    if (keyCode < 32 || keyCode == kBackspace)
        return keyCode; // editing keys always pass
    return IsCharInClass(QChar(keyCode), characterClass) ? keyCode : 0;
}

QString IGeneralUtility::FitTextToWidth(const QFont& font, const QString& text, int widthTwips) {
    const QFontMetrics metrics(font);
    // At 15 twips per pixel, 1500 twips give 100 pixels; a negative width becomes 0, and the
    // elided text is then empty.
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, widthTwips / kTwipsPerPixel));
}

QColor IGeneralUtility::ShadeColour(const QColor& colour) {
    // QColor::lighter with factor 160 returns a colour 60% brighter.
    return colour.lighter(160);
}
