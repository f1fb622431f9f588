/*
 * Converts HTML to plain text in one left-to-right scan and fills the two position maps that
 * TextOf reads. convert hands each character to tag, entity or plain handling. Every handler
 * reports the HTML stretch it consumed through hidden, which adds nothing, or shown, which adds
 * text. Blanks and line breaks are held in m_blankPending and m_breaksPending until the next shown
 * character. While m_skipUntil is set, convert jumps straight to that element's closing tag.
 */
#include "cHtmlText.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// An entity counts only when its ';' lies at most this many characters after the '&', so its name
// or number has at most 9 characters.
constexpr qsizetype kMaxEntityLength = 10;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Tags whose start or end begins a new line.
bool endsABlock(const QString& name) {
    static const QStringList blocks = {
        QStringLiteral("p"),       QStringLiteral("div"),        QStringLiteral("tr"),
        QStringLiteral("td"),      QStringLiteral("th"),         QStringLiteral("li"),
        QStringLiteral("ul"),      QStringLiteral("ol"),         QStringLiteral("table"),
        QStringLiteral("h1"),      QStringLiteral("h2"),         QStringLiteral("h3"),
        QStringLiteral("h4"),      QStringLiteral("h5"),         QStringLiteral("h6"),
        QStringLiteral("hr"),      QStringLiteral("blockquote"), QStringLiteral("pre"),
        QStringLiteral("dl"),      QStringLiteral("dt"),         QStringLiteral("dd"),
        QStringLiteral("caption"), QStringLiteral("address"),    QStringLiteral("center")};
    return blocks.contains(name);
}

// Tags whose contents are never shown.
bool hidesItsContents(const QString& name) {
    return name == QLatin1String("script") || name == QLatin1String("style") ||
           name == QLatin1String("head") || name == QLatin1String("title");
}

// The named entities a page of what is on air is likely to hold; others stay as written.
std::optional<char16_t> namedEntity(QStringView name) {
    static const QHash<QString, char16_t> entities = {
        {QStringLiteral("amp"), u'&'},      {QStringLiteral("lt"), u'<'},
        {QStringLiteral("gt"), u'>'},       {QStringLiteral("quot"), u'"'},
        {QStringLiteral("apos"), u'\''},    {QStringLiteral("nbsp"), u' '},
        {QStringLiteral("copy"), 0x00A9},   {QStringLiteral("reg"), 0x00AE},
        {QStringLiteral("trade"), 0x2122},  {QStringLiteral("hellip"), 0x2026},
        {QStringLiteral("mdash"), 0x2014},  {QStringLiteral("ndash"), 0x2013},
        {QStringLiteral("lsquo"), 0x2018},  {QStringLiteral("rsquo"), 0x2019},
        {QStringLiteral("ldquo"), 0x201C},  {QStringLiteral("rdquo"), 0x201D},
        {QStringLiteral("euro"), 0x20AC},   {QStringLiteral("pound"), 0x00A3},
        {QStringLiteral("deg"), 0x00B0},    {QStringLiteral("eacute"), 0x00E9},
        {QStringLiteral("egrave"), 0x00E8}, {QStringLiteral("agrave"), 0x00E0},
        {QStringLiteral("auml"), 0x00E4},   {QStringLiteral("ouml"), 0x00F6},
        {QStringLiteral("uuml"), 0x00FC},   {QStringLiteral("szlig"), 0x00DF}};
    // Names are compared in lower case, so "&AMP;" decodes as "&amp;" does.
    const auto found = entities.constFind(name.toString().toLower());
    if (found == entities.cend())
        return std::nullopt;
    return *found;
}

// "#65" or "#x41": the character, when it is one.
std::optional<char32_t> numericEntity(QStringView body) {
    // body still holds its leading '#'. "#x41" and "#65" both give 65, while "#", "#0" and values
    // above the last code point give nothing, which leaves the '&' as text.
    const bool hex =
        body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
    bool ok = false;
    const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > kLastCodePoint)
        return std::nullopt;
    return static_cast<char32_t>(value);
}

} // namespace

cHtmlText::cHtmlText(QStringView html) {
    convert(html);
}

QString cHtmlText::PlainText(QStringView html) {
    return cHtmlText(html).Text();
}

// Positions are clamped to the HTML, and a to before from gives an empty text. For "<b>Hi</b>
// there", TextOf(0, 5) is "Hi": the tag before H starts where H does, at 0, and position 5 ends
// after the i, at 2. TextOf(9, 11) starts on the blank and gives "t", without the blank.
QString cHtmlText::TextOf(qsizetype from, qsizetype to) const {
    const auto last = static_cast<qsizetype>(m_start.size()) - 1;
    from = std::clamp<qsizetype>(from, 0, last);
    to = std::clamp<qsizetype>(to, from, last);
    const qsizetype start = m_start[size_t(from)];
    const qsizetype end = m_end[size_t(to)];
    return end > start ? m_text.mid(start, end - start) : QString();
}

void cHtmlText::convert(QStringView html) {
    m_text.reserve(html.size());
    // Both maps hold one entry past the last character, so a stretch may end at the HTML's end.
    m_start.assign(size_t(html.size()) + 1, 0);
    m_end.assign(size_t(html.size()) + 1, 0);
    qsizetype i = 0;
    while (i < html.size()) {
        if (!m_skipUntil.isEmpty()) {
            // Only the closing tag ends contents not shown; whatever they hold is no markup.
            const qsizetype closing =
                html.indexOf(QStringLiteral("</") + m_skipUntil, i, Qt::CaseInsensitive);
            const qsizetype end = closing < 0 ? html.size() : closing;
            hidden(i, end);
            // When the closing tag exists, tag() reads it and clears m_skipUntil. Without one, the
            // rest of the HTML is hidden.
            i = closing < 0 ? end : tag(html, end);
            continue;
        }
        const QChar c = html[i];
        if (c == QLatin1Char('<')) {
            i = tag(html, i);
        } else if (c == QLatin1Char('&')) {
            i = entity(html, i);
        } else {
            if (isBlank(c)) {
                hidden(i, i + 1);
                blank();
            } else {
                shown(i, i + 1, QStringView(&c, 1));
            }
            ++i;
        }
    }
    // The end position maps to the final length, and every position after the last shown character
    // starts there too. Stretches past the last text are therefore empty, and pending blanks or
    // breaks are never written.
    hidden(html.size(), html.size() + 1);
    std::fill(m_start.begin() + m_unstarted, m_start.end(), m_text.size());
}

void cHtmlText::hidden(qsizetype from, qsizetype to) {
    std::fill(m_end.begin() + from, m_end.begin() + to, m_text.size());
}

// Blanks and line breaks wait for the next character shown, so that none leads or trails a line:
// a stretch that ends before that character does not take them, and one that starts before it
// (in a tag or a blank) starts with it.
void cHtmlText::shown(qsizetype from, qsizetype to, QStringView characters) {
    std::fill(m_end.begin() + from, m_end.begin() + to, m_text.size());
    // Pending line breaks win over a pending blank, so a blank beside a block tag vanishes into
    // the break.
    if (m_breaksPending > 0)
        m_text += QString(m_breaksPending, QLatin1Char('\n'));
    else if (m_blankPending)
        m_text += QLatin1Char(' ');
    m_breaksPending = 0;
    m_blankPending = false;
    // Every position not yet given a start, including tags and blanks since the last shown
    // character, starts after the separators just added, so no stretch begins with them.
    std::fill(m_start.begin() + m_unstarted, m_start.begin() + to, m_text.size());
    m_unstarted = to;
    m_text += characters;
}

qsizetype cHtmlText::tag(QStringView html, qsizetype at) {
    // A comment runs to its "-->", and one never closed hides the rest of the HTML.
    if (html.mid(at, 4) == QLatin1String("<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), at + 4);
        const qsizetype end = close < 0 ? html.size() : close + 3;
        hidden(at, end);
        return end;
    }
    // A "<" that opens no tag ("a < b", or one never closed) is text.
    const QChar next = at + 1 < html.size() ? html[at + 1] : QChar();
    const bool opens = next.isLetter() || next == QLatin1Char('/') || next == QLatin1Char('!') ||
                       next == QLatin1Char('?');
    const qsizetype close = opens ? html.indexOf(QLatin1Char('>'), at + 1) : -1;
    if (close < 0) {
        shown(at, at + 1, u"<");
        return at + 1;
    }
    hidden(at, close + 1);
    const QStringView inside = html.mid(at + 1, close - at - 1);
    // The name is the run of letters and digits after an optional '/', in lower case. "<BR/>" is a
    // br, and "</TD>" ends a td block.
    const bool closing = inside.startsWith(QLatin1Char('/'));
    const QStringView named = inside.mid(closing ? 1 : 0);
    qsizetype nameEnd = 0;
    while (nameEnd < named.size() && named[nameEnd].isLetterOrNumber())
        ++nameEnd;
    const QString name = named.left(nameEnd).toString().toLower();
    // Only a closing tag of the skipped element ends the skip. An opening tag ending in '/' starts
    // no skip, so the rest of the page is not hidden while waiting for a closing tag.
    if (closing && name == m_skipUntil)
        m_skipUntil.clear();
    else if (!closing && hidesItsContents(name) && !inside.endsWith(QLatin1Char('/')))
        m_skipUntil = name;
    else if (name == QLatin1String("br"))
        lineBreak(true);
    else if (endsABlock(name))
        lineBreak(false);
    return close + 1;
}

qsizetype cHtmlText::entity(QStringView html, qsizetype at) {
    const qsizetype semicolon = html.indexOf(QLatin1Char(';'), at + 1);
    std::optional<char32_t> character;
    if (semicolon > at + 1 && semicolon - at <= kMaxEntityLength) {
        const QStringView body = html.mid(at + 1, semicolon - at - 1);
        if (body.startsWith(QLatin1Char('#')))
            character = numericEntity(body);
        else if (const auto named = namedEntity(body))
            character = *named;
    }
    // An unknown or malformed entity shows only its '&', and the scan resumes right after it, so
    // the rest appears as ordinary text.
    if (!character) {
        shown(at, at + 1, u"&");
        return at + 1;
    }
    // fromUcs4 turns a code point above U+FFFF into a surrogate pair, so one entity may add two
    // QChars.
    const char32_t units[] = {*character};
    shown(at, semicolon + 1, QString::fromUcs4(units, 1));
    return semicolon + 1;
}

void cHtmlText::blank() {
    // A blank before any text is dropped, and repeated blanks only set the same flag, so a run
    // shows as one blank.
    if (!m_text.isEmpty())
        m_blankPending = true;
}

void cHtmlText::lineBreak(bool always) {
    // Each br adds its own break, so "a<br><br>b" gives "a\n\nb". A block tag adds one break only
    // when none is pending and text exists, so adjacent blocks give a single break and the text
    // never starts with one.
    if (always)
        ++m_breaksPending;
    else if (m_breaksPending == 0 && !m_text.isEmpty())
        m_breaksPending = 1;
}
