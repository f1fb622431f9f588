/*
 * Turns section and key names into text that an INI line can hold, and back. A character that
 * would end the line, break its syntax or not fit an 8-bit file is written as %XX escapes of its
 * UTF-8 bytes, after the name is trimmed; Unescaped decodes every run of such escapes.
 */
#include "IniNames.h"

#include "HexDigit.h"

namespace IniNames {

namespace {

bool isHex(QStringView text, qsizetype at) {
    return at < text.size() && HexDigitValue(text.at(at)) >= 0;
}

// A '%' is escaped only when two hex digits follow it: "%z" is kept, and "%41" becomes "%2541",
// which Unescaped turns back into "%41".
bool needsEscape(QStringView name, qsizetype at, char32_t c, Kind kind, bool codePage) {
    if (c == U'\r' || c == U'\n' || (codePage && c > 0xFF))
        return true;
    if (c == U'%')
        return isHex(name, at + 1) && isHex(name, at + 2);
    if (kind == Kind::Section)
        return c == U']';
    // In a key, '=' anywhere, or a leading '[' or ';', would read as the separator, a header or a
    // comment.
    return c == U'=' || (at == 0 && (c == U'[' || c == U';'));
}

} // namespace

QString Escaped(const QString& name, Kind kind, bool codePage) {
    const QStringView trimmed = QStringView(name).trimmed();
    QString result;
    result.reserve(trimmed.size());
    for (qsizetype at = 0; at < trimmed.size();) {
        // A surrogate pair is taken as one character, so U+1F600 becomes its four bytes
        // %F0%9F%98%80 rather than two escapes of halves.
        const bool pair = at + 1 < trimmed.size() && trimmed.at(at).isHighSurrogate() &&
                          trimmed.at(at + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(trimmed.at(at), trimmed.at(at + 1))
                                : trimmed.at(at).unicode();
        const bool escaped = needsEscape(trimmed, at, c, kind, codePage);
        at += length;
        if (!escaped) {
            result += trimmed.mid(at - length, length);
            continue;
        }
        for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
            result += QStringLiteral("%%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return result;
}

QString Unescaped(QStringView stored) {
    if (!stored.contains(QLatin1Char('%')))
        return stored.toString();
    QString result;
    // Bytes are gathered across escapes, so that a character split over several %XX decodes as
    // one.
    QByteArray bytes; // escaped bytes not yet decoded
    for (qsizetype i = 0; i < stored.size();) {
        if (stored.at(i) == QLatin1Char('%') && isHex(stored, i + 1) && isHex(stored, i + 2)) {
            bytes.append(
                char(HexDigitValue(stored.at(i + 1)) * 16 + HexDigitValue(stored.at(i + 2))));
            i += 3;
            continue;
        }
        result += QString::fromUtf8(bytes);
        bytes.clear();
        result += stored.at(i);
        ++i;
    }
    return result + QString::fromUtf8(bytes);
}

} // namespace IniNames
