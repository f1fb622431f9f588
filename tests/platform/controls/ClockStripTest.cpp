#include "Clock.h"
#include "TestEnvironment.h"
#include "uClockStrip.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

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
class ClockStripInWindow : public testing::Test {
protected:
    void SetUp() override {
        Clock::setManual(QDateTime(QDate(2026, 5, 4), QTime(9, 5, 7)));
        window.resize(800, 40);
        strip = new uClockStrip(&window);
        strip->setGeometry(0, 0, 800, 40);
        status = new QLabel(QStringLiteral("Network master"), &window);
        status->setGeometry(10, 5, 300, 30);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        clock = QRect(800 - strip->ClockWidth() / 15, 0, strip->ClockWidth() / 15, 40);
    }

    // What the window shows on its screen.
    QImage picture() const { return window.screen()->grabWindow(window.winId()).toImage(); }

    QWidget window;
    uClockStrip* strip = nullptr;
    QLabel* status = nullptr;
    QRect clock;
};

// Once a second the new time goes straight into the window's picture, drawn as a paint of the
// strip draws it, with no widget painted again and nothing beside the clock touched.
TEST_F(ClockStripInWindow, DrawsEachNewSecondAtOnceAndOnlyTheClock) {
    PaintWatch stripPaints(strip);
    PaintWatch statusPaints(status);
    PaintWatch windowPaints(&window);
    const QImage before = picture();
    Clock::advance(200); // 09:05:07.2, the same text
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(picture(), before);

    Clock::advance(1000);
    const QImage after = picture();
    EXPECT_NE(after.copy(clock), before.copy(clock)) << "the new second is shown at once";
    QImage beside = after;
    QImage besideBefore = before;
    for (QImage* image : {&beside, &besideBefore}) {
        QPainter blank(image);
        blank.fillRect(clock, Qt::black);
    }
    EXPECT_EQ(beside, besideBefore) << "nothing beside the clock is drawn";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(stripPaints.paints + statusPaints.paints + windowPaints.paints, 0)
        << "no widget is painted again, now or through a request the loop carries";
    EXPECT_EQ(after.copy(clock), window.grab(clock).toImage().convertToFormat(after.format()))
        << "the time drawn is the time a paint of the strip shows";
}

// While the window's picture waits for its new size the clock is repainted the usual way, and
// shows the new second all the same.
TEST_F(ClockStripInWindow, IsRepaintedWhileTheWindowWaitsForItsNewSize) {
    PaintWatch stripPaints(strip);
    window.resize(900, 40);
    Clock::advance(1000);
    EXPECT_GE(stripPaints.paints, 1);
    const QImage shown = picture().copy(clock);
    EXPECT_EQ(shown, window.grab(clock).toImage().convertToFormat(shown.format()));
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
