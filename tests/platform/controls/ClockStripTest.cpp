#include "Clock.h"
#include "TestEnvironment.h"
#include "uClockStrip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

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

// Counts the paints a widget gets and the region they cover.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// A window whose status text stands over the strip, as the main window's does.
TEST(ClockStrip, RepaintsOnlyTheClockAndOnlyWhenTheTimeShownChanges) {
    Clock::setManual(QDateTime(QDate(2026, 5, 4), QTime(9, 5, 7)));
    QWidget window;
    window.resize(800, 40);
    auto* strip = new uClockStrip(&window);
    strip->setGeometry(0, 0, 800, 40);
    auto* status = new QLabel(QStringLiteral("Network master"), &window);
    status->setGeometry(10, 5, 300, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::sendPostedEvents();

    PaintWatch stripPaints(strip);
    PaintWatch statusPaints(status);
    PaintWatch windowPaints(&window);
    Clock::advance(200); // 09:05:07.2, the same text
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stripPaints.paints, 0);

    Clock::advance(1000);
    EXPECT_EQ(stripPaints.paints, 1) << "drawn at once, not through a request the loop carries";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stripPaints.paints, 1);
    const QRect clock(800 - strip->ClockWidth() / 15, 0, strip->ClockWidth() / 15, 40);
    EXPECT_TRUE(clock.contains(stripPaints.region.boundingRect()))
        << "only the clock's corner is drawn again";
    EXPECT_EQ(statusPaints.paints, 0) << "what stands over the rest of the strip is left alone";
    EXPECT_EQ(windowPaints.paints, 0) << "nor is what lies under the strip painted first";
}

// The strip paints itself whole: beside the clock it shows the colour of the panel it lies on.
TEST(ClockStrip, ShowsItsParentsColourBesideTheClock) {
    Clock::setManual(QDateTime(QDate(2026, 5, 4), QTime(9, 5, 7)));
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 40));
    palette.setColor(QPalette::Dark, QColor(10, 60, 10));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(800, 40);
    auto* strip = new uClockStrip(&window);
    strip->setGeometry(0, 0, 800, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.pixelColor(100, 20), QColor(200, 30, 40));
    EXPECT_EQ(picture.pixelColor(800 - strip->ClockWidth() / 15 + 1, 1), QColor(10, 60, 10));
}

} // namespace
