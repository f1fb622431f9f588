#include "Clock.h"
#include "TestEnvironment.h"
#include "uClockStrip.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ClockStrip, ShowsTheProgramsClock) {
    Clock::setManual(QDateTime(QDate(2026, 5, 4), QTime(9, 5, 7)));
    uClockStrip strip;
    EXPECT_EQ(strip.TimeText(), QStringLiteral("09:05:07"));
    Clock::advance(3600 * 1000 + 1000);
    EXPECT_EQ(strip.TimeText(), QStringLiteral("10:05:08"));
}

TEST(ClockStrip, ClockWidthIsInTwipsAndFollowsTheFont) {
    uClockStrip strip;
    const int width = strip.ClockWidth();
    EXPECT_GT(width, 0);
    EXPECT_EQ(width % 15, 0) << "whole pixels at 15 twips a pixel";

    QSignalSpy resized(&strip, &uClockStrip::Resize);
    QFont larger = strip.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    strip.setFont(larger);
    EXPECT_GT(strip.ClockWidth(), width);
    EXPECT_GE(resized.count(), 1) << "the window lays its controls out again";
}

TEST(ClockStrip, ResizeIsReported) {
    uClockStrip strip;
    strip.resize(400, 78);
    strip.show();
    QSignalSpy resized(&strip, &uClockStrip::Resize);
    strip.resize(600, 78);
    EXPECT_EQ(resized.count(), 1);
}

} // namespace
