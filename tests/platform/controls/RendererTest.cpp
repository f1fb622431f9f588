/*
 * Checks ColourValue conversions and IGraphicsRenderer. A colour value is a 0x00BBGGRR number,
 * lowest byte red, and values such as kButtonFace name colours of the application palette. The
 * renderer tests check the default colours, that SetBaseColour and SetColourScheme change the
 * colour family and raise FactorsChanged only on a real change, what DrawPanel paints, and that
 * IGraphicsRenderServices hands out one shared default renderer and new ones on request.
 */
#include "ColourValue.h"
#include "IGraphicsRenderServices.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct ColourCase {
    quint32 value;
    QColor expected;
};

class ColourValues : public testing::TestWithParam<ColourCase> {};

// Each case is converted both ways, so every value is checked as a round trip.
TEST_P(ColourValues, ReadAsBlueGreenRed) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(ColourValue::ToQColor(c.value), c.expected);
    EXPECT_EQ(ColourValue::FromQColor(c.expected), c.value);
}

// Worked: 0x00123456 gives red 0x56, green 0x34 and blue 0x12, as red sits in the lowest byte;
// 65535 has red and green full and reads as yellow.
INSTANTIATE_TEST_SUITE_P(Values, ColourValues,
                         testing::Values(ColourCase{255, QColor(255, 0, 0)},
                                         ColourCase{65280, QColor(0, 255, 0)},
                                         ColourCase{65535, QColor(255, 255, 0)},
                                         ColourCase{0x00FF0000, QColor(0, 0, 255)},
                                         ColourCase{0x00123456, QColor(0x56, 0x34, 0x12)},
                                         ColourCase{0, QColor(0, 0, 0)}));

TEST(ColourValues, SystemColoursComeFromThePalette) {
    const QPalette palette = QApplication::palette();
    // These system colours are expected to follow whatever palette the application has, not fixed
    // bytes.
    EXPECT_EQ(ColourValue::ToQColor(ColourValue::kButtonFace), palette.color(QPalette::Button));
    EXPECT_EQ(ColourValue::ToQColor(ColourValue::kWindowBackground), palette.color(QPalette::Base));
    EXPECT_EQ(ColourValue::ToQColor(0x80000012), palette.color(QPalette::ButtonText));
}

QList<quint32> ColoursOf(const IGraphicsRenderer& renderer) {
    return {renderer.BackgroundColour(),      renderer.SecondBackgroundColour(),
            renderer.ThirdBackgroundColour(), renderer.PanelColour(),
            renderer.PanelTextColour(),       renderer.DisplayColour(),
            renderer.WindowColour()};
}

TEST(GraphicsRenderer, DefaultPaletteHasDistinctBackgroundsAndReadablePanelText) {
    IGraphicsRenderer renderer;
    const QList<quint32> colours = ColoursOf(renderer);
    for (quint32 colour : colours)
        EXPECT_EQ(colour & 0xFF000000u, 0u) << "a plain 0x00BBGGRR value";
    const QSet<quint32> backgrounds{renderer.BackgroundColour(), renderer.SecondBackgroundColour(),
                                    renderer.PanelColour()};
    // A set drops repeats, so a size of 3 means the background, second background and panel
    // colours all differ.
    EXPECT_EQ(backgrounds.size(), 3);
    const int panel = ColourValue::ToQColor(renderer.PanelColour()).lightness();
    const int text = ColourValue::ToQColor(renderer.PanelTextColour()).lightness();
    // QColor lightness runs from 0 to 255; a gap of at least 100 keeps panel text readable.
    EXPECT_GE(std::abs(panel - text), 100);
}

TEST(GraphicsRenderer, BaseColourGivesItsOwnFamilyAndAnnouncesIt) {
    IGraphicsRenderer red;
    QSignalSpy changed(&red, &IGraphicsRenderer::FactorsChanged);
    const QList<quint32> before = ColoursOf(red);
    red.SetBaseColour(255);
    EXPECT_EQ(red.BaseColour(), 255u);
    EXPECT_EQ(changed.count(), 1);
    // One FactorsChanged signal, and the colours differ from before.
    EXPECT_NE(ColoursOf(red), before);
    const QColor background = ColourValue::ToQColor(red.BackgroundColour());
    EXPECT_GT(background.red(), background.green()) << "a red renderer looks red";
    EXPECT_GT(background.red(), background.blue());

    // Setting the same base colour again raises no signal.
    red.SetBaseColour(255);
    EXPECT_EQ(changed.count(), 1) << "no change, no event";

    IGraphicsRenderer green;
    green.SetBaseColour(65280);
    const QColor third = ColourValue::ToQColor(green.ThirdBackgroundColour());
    EXPECT_GT(third.green(), third.red());
}

TEST(GraphicsRenderer, ColourSchemeChangesThePaletteOnlyForKnownSchemes) {
    IGraphicsRenderer renderer;
    QSignalSpy changed(&renderer, &IGraphicsRenderer::FactorsChanged);
    const quint32 standardBase = renderer.BaseColour();
    renderer.SetColourScheme(11);
    EXPECT_EQ(renderer.ColourScheme(), 11);
    EXPECT_NE(renderer.BaseColour(), standardBase);
    EXPECT_EQ(changed.count(), 1);

    // -1 and SchemeCount() lie just outside 0 to SchemeCount() - 1; both are ignored, keeping
    // scheme 11 and raising nothing.
    for (int unknown : {-1, IGraphicsRenderer::SchemeCount()}) {
        renderer.SetColourScheme(unknown);
        EXPECT_EQ(renderer.ColourScheme(), 11);
    }
    EXPECT_EQ(changed.count(), 1);

    // Scheme 0 brings back the base colour the renderer started with.
    renderer.SetColourScheme(0);
    EXPECT_EQ(renderer.BaseColour(), standardBase);
}

TEST(GraphicsRenderer, DrawPanelFillsTheRectangleWithTheSurroundAtItsCorners) {
    IGraphicsRenderer renderer;
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    // FromRgb takes red, green and blue in that order.
    const quint32 surround = ColourValue::FromRgb(10, 200, 30);
    {
        QPainter painter(&image);
        renderer.DrawPanel(painter, QRect(10, 10, 40, 20), surround);
    }
    // The rectangle's top-left pixel lies outside the rounded corner, so it shows the surround;
    // (5, 5) is outside the rectangle and stays black.
    EXPECT_EQ(QColor(image.pixel(10, 10)), ColourValue::ToQColor(surround)) << "rounded corner";
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::black)) << "nothing outside the rectangle";
    // The rectangle covers x 10 to 49 and y 10 to 29; this pixel inside it must be within 12 per
    // channel of the panel colour.
    const QColor middle(image.pixel(30, 28));
    const QColor panel = ColourValue::ToQColor(renderer.PanelColour());
    EXPECT_NEAR(middle.red(), panel.red(), 12);
    EXPECT_NEAR(middle.green(), panel.green(), 12);
    EXPECT_NEAR(middle.blue(), panel.blue(), 12);
}

TEST(GraphicsRenderServices, DefaultRendererIsSharedCreatedOnesAreNew) {
    IGraphicsRenderServices services;
    const auto main = services.DefaultRenderer();
    ASSERT_TRUE(main);
    // DefaultRenderer gives back the same pointer on each call.
    EXPECT_EQ(services.DefaultRenderer(), main);

    const auto red = services.CreateRenderer();
    const auto green = services.CreateRenderer();
    ASSERT_TRUE(red && green);
    EXPECT_NE(red, main);
    EXPECT_NE(red, green);
    red->SetBaseColour(255);
    EXPECT_NE(red->BackgroundColour(), green->BackgroundColour());
    // A created renderer starts with the default renderer's colours until its base colour is
    // changed.
    EXPECT_EQ(green->BackgroundColour(), main->BackgroundColour());
}

} // namespace
