/*
 * Derives a renderer's palette from its base colour by mixing that colour towards white or black,
 * and paints panels in it. A base colour set directly or through a scheme passes through
 * ApplyBaseColour. That method recomputes the palette and emits FactorsChanged only when the
 * colour actually changes.
 */
#include "IGraphicsRenderer.h"

#include "ColourValue.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// Base colours of the built-in schemes; scheme 0 is the standard steel blue.
constexpr std::array<quint32, 12> kSchemeBaseColours = {
    ColourValue::FromRgb(70, 110, 160), ColourValue::FromRgb(170, 60, 60),
    ColourValue::FromRgb(200, 120, 40), ColourValue::FromRgb(190, 170, 40),
    ColourValue::FromRgb(60, 140, 70),  ColourValue::FromRgb(40, 140, 140),
    ColourValue::FromRgb(50, 90, 190),  ColourValue::FromRgb(80, 70, 160),
    ColourValue::FromRgb(130, 70, 150), ColourValue::FromRgb(120, 120, 120),
    ColourValue::FromRgb(130, 95, 60),  ColourValue::FromRgb(85, 105, 125),
};

constexpr int kPanelRadius = 4;

// The colour moved the given fraction of the way towards the target.
quint32 Mix(quint32 colour, quint32 target, double fraction) {
    const QColor from = ColourValue::ToQColor(colour);
    const QColor to = ColourValue::ToQColor(target);
    // Rounds to the nearest value. Example: 70 moved towards 255 by 0.45 gives 70 + 83.25 + 0.5,
    // which truncates to 153.
    auto channel = [fraction](int a, int b) { return int(a + (b - a) * fraction + 0.5); };
    return ColourValue::FromRgb(channel(from.red(), to.red()), channel(from.green(), to.green()),
                                channel(from.blue(), to.blue()));
}

constexpr quint32 kWhite = ColourValue::FromRgb(255, 255, 255);
constexpr quint32 kBlack = 0;

} // namespace

IGraphicsRenderer::IGraphicsRenderer() : m_baseColour(kSchemeBaseColours[0]) {
    m_palette = PaletteFor(m_baseColour);
}

int IGraphicsRenderer::SchemeCount() {
    return int(kSchemeBaseColours.size());
}

void IGraphicsRenderer::SetBaseColour(quint32 colour) {
    ApplyBaseColour(colour);
}

void IGraphicsRenderer::SetColourScheme(int scheme) {
    if (scheme < 0 || scheme >= SchemeCount())
        return;
    // The scheme number is kept even when its colour equals the current base colour and nothing is
    // emitted.
    m_colourScheme = scheme;
    ApplyBaseColour(kSchemeBaseColours[std::size_t(scheme)]);
}

void IGraphicsRenderer::ApplyBaseColour(quint32 colour) {
    if (colour == m_baseColour)
        return;
    m_baseColour = colour;
    m_palette = PaletteFor(colour);
    emit FactorsChanged();
}

IGraphicsRenderer::Palette IGraphicsRenderer::PaletteFor(quint32 baseColour) {
    Palette palette;
    palette.panel = Mix(baseColour, kWhite, 0.45);
    palette.background = Mix(baseColour, kWhite, 0.75);
    palette.secondBackground = Mix(baseColour, kWhite, 0.6);
    palette.thirdBackground = Mix(baseColour, kBlack, 0.3);
    palette.display = Mix(baseColour, kWhite, 0.9);
    palette.window = Mix(baseColour, kWhite, 0.82);
    // Text stays readable on a dark panel as on a light one.
    const int lightness = ColourValue::ToQColor(palette.panel).lightness();
    // The standard base gives a panel of about (153, 175, 203) with lightness about 178, so its
    // panel text is black.
    palette.panelText = lightness >= 128 ? kBlack : kWhite;
    return palette;
}

void IGraphicsRenderer::DrawPanel(QPainter& painter, const QRect& rectangle, quint32 colour) const {
    if (rectangle.isEmpty())
        return;
    // save and restore return the caller's pen, brush and hints as they were.
    painter.save();
    // The whole rectangle is filled with the surrounding colour first; the rounded panel then
    // covers all of it but the corners.
    painter.fillRect(rectangle, ColourValue::ToQColor(colour));
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor panel = ColourValue::ToQColor(m_palette.panel);
    // Inset by half a pixel, so the antialiased one-pixel outline falls on pixel centres and stays
    // inside the rectangle.
    const QRectF body = QRectF(rectangle).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shading(body.topLeft(), body.bottomLeft());
    shading.setColorAt(0, panel.lighter(115));
    shading.setColorAt(1, panel);
    QPainterPath outline;
    outline.addRoundedRect(body, kPanelRadius, kPanelRadius);
    painter.fillPath(outline, shading);
    painter.setPen(panel.darker(140));
    painter.drawPath(outline);
    painter.restore();
}
