// The size a text is drawn in where it has to be read whole in a place of fixed size.
#include "FittedText.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

constexpr int kFlags = Qt::AlignCenter | Qt::TextWordWrap;

QFont pixels(int size) {
    QFont font;
    font.setPixelSize(size);
    return font;
}

int fittedPixels(int base, const QSize& place, const QString& text) {
    return QFontInfo(FittedText::Font(pixels(base), place, text, kFlags)).pixelSize();
}

TEST(FittedText, ATextIsDrawnInTheLargestSizeInWhichItFitsWhole) {
    const QString twoLines = "Riverside Pharmacy Morning";
    const int lineHeight = QFontMetrics(pixels(12)).lineSpacing();
    const int wholeWidth = QFontMetrics(pixels(12)).horizontalAdvance(twoLines);
    // Room for it on one line: its own size.
    EXPECT_EQ(fittedPixels(12, QSize(wholeWidth + 4, lineHeight + 2), twoLines), 12);
    // Two thirds as wide and two lines high: its own size, wrapped.
    EXPECT_EQ(fittedPixels(12, QSize(wholeWidth * 2 / 3, 2 * lineHeight + 2), twoLines), 12);

    // As narrow but a line and a half high: two lines of a smaller size.
    const QSize low(wholeWidth * 2 / 3, lineHeight * 3 / 2);
    const QFont smaller = FittedText::Font(pixels(12), low, twoLines, kFlags);
    EXPECT_LT(QFontInfo(smaller).pixelSize(), 12);
    EXPECT_GE(QFontInfo(smaller).pixelSize(), FittedText::kSmallestPixels);
    EXPECT_TRUE(FittedText::Fits(smaller, low, twoLines, kFlags));
    QFont oneLarger = smaller;
    oneLarger.setPixelSize(QFontInfo(smaller).pixelSize() + 1);
    EXPECT_FALSE(FittedText::Fits(oneLarger, low, twoLines, kFlags)) << "not the largest that fits";
}

TEST(FittedText, WhatFitsNowhereTakesTheSmallestSizeAndASmallFontStaysAsItIs) {
    const QSize tiny(20, 5);
    EXPECT_EQ(fittedPixels(12, tiny, "Riverside Pharmacy Morning"), FittedText::kSmallestPixels);
    EXPECT_EQ(fittedPixels(FittedText::kSmallestPixels - 2, tiny, "Riverside Pharmacy Morning"),
              FittedText::kSmallestPixels - 2);
    EXPECT_EQ(fittedPixels(12, tiny, ""), 12);
}

} // namespace
