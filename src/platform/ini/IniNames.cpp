/*
 * Escaped writes each character of a name that a line would misread, or that the code page cannot
 * hold, as %XX for every byte of its UTF-8. Unescaped turns each run of such bytes back through
 * Utf8OrLatin1. A percent sign is escaped only when two hex digits follow it, so a lone "%" stays
 * as written and reads back unchanged.
 */
#include "IniNames.h"

#include "HexDigit.h"
#include "Utf8OrLatin1.h"

namespace IniNames {

namespace {

bool isHex(QStringView text, qsizetype at) {
    return at < text.size() && HexDigitValue(text.at(at)) >= 0;
}

bool needsEscape(QStringView name, qsizetype at, qsizetype length, char32_t c, Kind kind,
                 bool codePage, Blanks blanks) {
    if (c == U'\r' || c == U'\n' || (codePage && c > 0xFF))
        return true;
    // A line's name is read trimmed: a blank it keeps at either end must not look like one.
    if (blanks == Blanks::Kept && (at == 0 || at + length == name.size()) && QChar::isSpace(c))
        return true;
    if (c == U'%')
        return isHex(name, at + 1) && isHex(name, at + 2);
    if (kind == Kind::Section)
        return c == U']';
    // In a key, "=" anywhere would end the name, and a leading "[" or ";" would make the line a
    // header or a comment. In a section name only "]" would end it.
    return c == U'=' || (at == 0 && (c == U'[' || c == U';'));
}

} // namespace

QString Escaped(const QString& name, Kind kind, bool codePage, Blanks blanks) {
    const QStringView written =
        blanks == Blanks::Kept ? QStringView(name) : QStringView(name).trimmed();
    QString result;
    result.reserve(written.size());
    for (qsizetype at = 0; at < written.size();) {
        // A surrogate pair is taken as one character, so its escape is the UTF-8 of the code
        // point, not of two lone surrogates.
        const bool pair = at + 1 < written.size() && written.at(at).isHighSurrogate() &&
                          written.at(at + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(written.at(at), written.at(at + 1))
                                : written.at(at).unicode();
        const bool escaped = needsEscape(written, at, length, c, kind, codePage, blanks);
        at += length;
        if (!escaped) {
            result += written.mid(at - length, length);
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
    QByteArray bytes; // escaped bytes not yet decoded
    for (qsizetype i = 0; i < stored.size();) {
        if (stored.at(i) == QLatin1Char('%') && isHex(stored, i + 1) && isHex(stored, i + 2)) {
            bytes.append(
                char(HexDigitValue(stored.at(i + 1)) * 16 + HexDigitValue(stored.at(i + 2))));
            i += 3;
            continue;
        }
        // A run of escaped bytes is decoded whole when another character ends it, so a multi-byte
        // sequence comes back as one character.
        result += Utf8OrLatin1::Decoded(bytes);
        bytes.clear();
        result += stored.at(i);
        ++i;
    }
    return result + Utf8OrLatin1::Decoded(bytes);
}

} // namespace IniNames
