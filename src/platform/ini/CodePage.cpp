/*
 * Tests text against the one-byte code page by code point: any character above 0xFF cannot be
 * held. Unstorable collects those characters without repeats, and Refusal wraps them in a message
 * that names the text.
 */
#include "CodePage.h"

#include <QStringList>

#include <algorithm>

namespace CodePage {

namespace {

constexpr char32_t kLast = 0xFF;

} // namespace

bool CanHold(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= kLast; });
}

QString Unstorable(const QString& text) {
    QStringList found;
    // Walked by code point, so a character outside the BMP is listed once rather than as two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c <= kLast)
            continue;
        const QString character = QString::fromUcs4(&c, 1);
        if (!found.contains(character))
            found.append(character);
    }
    return found.join(QLatin1Char(' '));
}

QString Refusal(const QString& text) {
    const QString characters = Unstorable(text);
    if (characters.isEmpty())
        return QString();
    return QStringLiteral("\"%1\" holds characters that the settings files cannot store: %2")
        .arg(text, characters);
}

} // namespace CodePage
