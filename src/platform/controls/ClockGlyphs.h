#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

#include <array>

class QPainter;
class QRectF;

// The glyphs of a clock's digits and colon, looked up once for a font. Drawing a time from them
// shapes no text: what a clock redrawn every second would otherwise lay out afresh each time.
class ClockGlyphs {
public:
    explicit ClockGlyphs(const QFont& font);

    // Draws text centred in rect, as QPainter::drawText with Qt::AlignCenter places it. False,
    // with nothing drawn, when the text holds a character the glyphs do not cover or the font
    // has no glyph for one of them.
    bool Draw(QPainter& painter, const QRectF& rect, const QString& text) const;

    // Whether every character has a glyph and the digits all take one width, so that a clock's
    // characters stand at the same places whatever the time.
    bool FixedPlaces() const;
    // Where the character at index of text starts when Draw centres text in rect; text of the
    // characters the glyphs cover.
    qreal Left(const QRectF& rect, const QString& text, qsizetype index) const;

private:
    // The width of text up to index.
    qreal advanceTo(const QString& text, qsizetype index) const;

    static constexpr char16_t kFirst = u'0';
    static constexpr char16_t kLast = u':'; // the colon follows the digits
    static constexpr std::size_t kCount = kLast - kFirst + 1;

    QRawFont m_font;
    bool m_complete = false; // every character has a glyph
    std::array<quint32, kCount> m_glyphs{};
    std::array<qreal, kCount> m_advances{};
    qreal m_ascent = 0.0;
    qreal m_height = 0.0;
};
