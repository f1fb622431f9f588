/*
 * Checks ClockGlyphs::Draw against Qt's own text layout by drawing on white images of the same
 * size and comparing their dark pixels. withGlyphs draws through ClockGlyphs and reports what Draw
 * returned, withText draws the same string centred with QPainter::drawText in the same bold font,
 * and inkOf reduces each image to a bounding box and a pixel count. Times must match the laid-out
 * text within a pixel on each edge and a tenth in ink. Text with other characters must leave the
 * image blank and make Draw return false.
 */
#include "ClockGlyphs.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Both drawings use this one rectangle, so their ink boxes share coordinates and can be compared
// edge by edge.
const QRect kClock(0, 0, 140, 40);

QFont clockFont() {
    QFont font;
    font.setBold(true);
    return font;
}

QImage blank() {
    QImage image(kClock.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Draw's result goes back through drawn so a test can tell a refusal apart from a drawing that
// merely left no ink.
QImage withGlyphs(const QString& text, bool* drawn) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setPen(Qt::black);
    *drawn = ClockGlyphs(clockFont()).Draw(painter, kClock, text);
    return image;
}

QImage withText(const QString& text) {
    QImage image = blank();
    QPainter painter(&image);
    painter.setFont(clockFont());
    painter.setPen(Qt::black);
    painter.drawText(kClock, Qt::AlignCenter, text);
    return image;
}

struct Ink {
    QRect Box;
    int Pixels = 0;
};

// A pixel is ink when its grey is below 128. Box is the union of 1×1 rectangles, so it stays null
// when nothing is dark. For example, ink at (3,5) and (10,7) gives left 3, right 10, top 5 and
// bottom 7.
Ink inkOf(const QImage& image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ink.Box |= QRect(x, y, 1, 1);
                ++ink.Pixels;
            }
        }
    }
    return ink;
}

// The clock drawn from its glyphs stands where, and as large as, the text laid out would.
TEST(ClockGlyphs, DrawTheTimeAsTheLaidOutTextStands) {
    for (const QString& text : {QStringLiteral("00:00:00"), QStringLiteral("12:34:56"),
                                QStringLiteral("23:59:59"), QStringLiteral("07:18:09")}) {
        SCOPED_TRACE(text.toStdString());
        bool drawn = false;
        const Ink glyphs = inkOf(withGlyphs(text, &drawn));
        const Ink laidOut = inkOf(withText(text));
        ASSERT_TRUE(drawn);
        ASSERT_GT(laidOut.Pixels, 0);
        // One pixel of slack on each edge allows for antialiasing and rounding between the two
        // ways of drawing.
        EXPECT_LE(std::abs(glyphs.Box.left() - laidOut.Box.left()), 1);
        EXPECT_LE(std::abs(glyphs.Box.right() - laidOut.Box.right()), 1);
        EXPECT_LE(std::abs(glyphs.Box.top() - laidOut.Box.top()), 1);
        EXPECT_LE(std::abs(glyphs.Box.bottom() - laidOut.Box.bottom()), 1);
        // The tolerance uses integer division. For example, 600 laid-out pixels allows 540 to 660.
        EXPECT_NEAR(glyphs.Pixels, laidOut.Pixels, laidOut.Pixels / 10);
    }
}

// A character outside the clock's own is left to the caller, and nothing is half drawn.
TEST(ClockGlyphs, LeaveOtherTextToTheCaller) {
    for (const QString& text :
         {QStringLiteral("12:3a:56"), QStringLiteral("-1:00:00"), QStringLiteral("12 34")}) {
        SCOPED_TRACE(text.toStdString());
        // drawn starts true so that a false afterwards can only have come from Draw.
        bool drawn = true;
        EXPECT_EQ(inkOf(withGlyphs(text, &drawn)).Pixels, 0);
        EXPECT_FALSE(drawn);
    }
}

} // namespace
