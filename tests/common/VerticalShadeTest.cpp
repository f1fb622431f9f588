/*
 * Checks that VerticalShade::Rows gives, for each row, the colour that a top-to-bottom QPainter
 * gradient paints on that row. A reference image is filled whole with the gradient, and every
 * pixel is compared with its row's value. Each row of the painted gradient must therefore be one
 * colour across its width.
 */
#include "VerticalShade.h"

#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Paints the reference: a QLinearGradient from y = 0 to the full height, top colour at 0 and
// bottom colour at 1, filling the whole picture.
QImage gradientPaintedWhole(const QSize& size, const QColor& top, const QColor& bottom) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 0, size.height());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter.fillRect(picture.rect(), shade);
    return picture;
}

struct ShadeCase {
    QSize Size;
    QColor Top;
    QColor Bottom;
};

class VerticalShadeTest : public testing::TestWithParam<ShadeCase> {};

TEST_P(VerticalShadeTest, EveryPixelOfARowIsWhatTheGradientPaints) {
    const ShadeCase& shade = GetParam();
    const QList<QRgb> rows = VerticalShade::Rows(shade.Size.height(), shade.Top, shade.Bottom);
    const QImage whole = gradientPaintedWhole(shade.Size, shade.Top, shade.Bottom);
    // Rows must give exactly one colour per row.
    ASSERT_EQ(rows.size(), shade.Size.height());
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            ASSERT_EQ(whole.pixel(x, y), rows[y]) << x << "," << y;
    }
}

// The sizes range from two rows and seven rows, where per-row rounding shows most, to a tall
// narrow image whose three channels all change.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VerticalShadeTest,
    testing::Values(ShadeCase{QSize(400, 400), QColor(10, 20, 40), QColor(0, 0, 0)},
                    ShadeCase{QSize(37, 1021), QColor(255, 0, 128), QColor(0, 255, 3)},
                    ShadeCase{QSize(1, 2), Qt::white, Qt::black},
                    ShadeCase{QSize(640, 7), Qt::black, Qt::white}));

} // namespace
