/*
 * Looks up, once per font, the glyph index and advance of each character from '0' to ':' (the ten
 * digits and the colon), then draws a time from those tables as a raw glyph run, without laying
 * out any text. Left and Draw place text the same way: the text's total advance is centred in the
 * rectangle, and each character starts at the sum of the advances before it. A caller can
 * therefore find where a character lands without drawing anything.
 */
#include "ClockGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <algorithm>

ClockGlyphs::ClockGlyphs(const QFont& font) : m_font(QRawFont::fromFont(font)) {
    const QFontMetricsF metrics(font);
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    if (!m_font.isValid())
        return;
    QString characters;
    for (char16_t c = kFirst; c <= kLast; ++c)
        characters += QChar(c);
    const QList<quint32> glyphs = m_font.glyphIndexesForString(characters);
    // A glyph index of 0 means the font lacks that character. In that case m_complete stays false,
    // and Draw refuses every text.
    if (glyphs.size() != qsizetype(kCount) || glyphs.contains(0u))
        return;
    const QList<QPointF> advances = m_font.advancesForGlyphIndexes(glyphs);
    for (std::size_t i = 0; i < kCount; ++i) {
        m_glyphs[i] = glyphs[qsizetype(i)];
        m_advances[i] = advances[qsizetype(i)].x();
    }
    m_complete = true;
}

bool ClockGlyphs::FixedPlaces() const {
    // Stops before the colon at index 10, so only the ten digit widths have to match.
    const auto digitsEnd = m_advances.begin() + (kLast - kFirst);
    return m_complete &&
           std::all_of(m_advances.begin(), digitsEnd, [&](qreal w) { return w == m_advances[0]; });
}

qreal ClockGlyphs::advanceTo(const QString& text, qsizetype index) const {
    qreal x = 0.0;
    for (qsizetype at = 0; at < index; ++at) {
        const char16_t c = text[at].unicode();
        if (c >= kFirst && c <= kLast)
            x += m_advances[c - kFirst];
    }
    return x;
}

// Example: digits 10 wide and colons 4 wide in a 100-wide rect. "12:34:56" then spans 68 and
// starts at 16, and its index 6 lies at 16 + 48 = 64.
qreal ClockGlyphs::Left(const QRectF& rect, const QString& text, qsizetype index) const {
    return rect.left() + (rect.width() - advanceTo(text, text.size())) / 2.0 +
           advanceTo(text, index);
}

bool ClockGlyphs::Draw(QPainter& painter, const QRectF& rect, const QString& text) const {
    if (!m_complete)
        return false;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0.0;
    for (const QChar c : text) {
        if (c.unicode() < kFirst || c.unicode() > kLast)
            return false;
        const std::size_t i = c.unicode() - kFirst;
        glyphs.append(m_glyphs[i]);
        positions.append(QPointF(x, 0.0));
        x += m_advances[i];
    }
    QGlyphRun run;
    run.setRawFont(m_font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const QPointF baseline(Left(rect, text, 0),
                           rect.top() + (rect.height() - m_height) / 2.0 + m_ascent);
    painter.drawGlyphRun(baseline, run);
    return true;
}
