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

#include <functional>
#include <vector>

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
    // What a paint of the window shows in the clock's corner.
    QImage painted() { return window.grab(clock).toImage().convertToFormat(picture().format()); }

    QWidget window;
    uClockStrip* strip = nullptr;
    QLabel* status = nullptr;
    QRect clock;
};

// Within a minute the new second goes straight into the window's picture, drawn as a paint of
// the strip draws it, with no widget painted again and nothing beside the clock touched.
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
    EXPECT_EQ(after.copy(clock), painted()) << "the time drawn is the time a paint shows";
}

// Every second shows what a paint of the strip would, over a new minute, hour and day, after a
// jump of the clock and after the clock's look changes between two seconds.
TEST_F(ClockStripInWindow, ShowsWhatAPaintShowsAtEverySecond) {
    struct Step {
        const char* name;
        QDateTime setTo;
        std::function<void(uClockStrip&)> change;
    };
    const auto darker = [](uClockStrip& s) {
        QPalette palette = s.palette();
        palette.setColor(QPalette::Dark, QColor(90, 10, 120));
        palette.setColor(QPalette::BrightText, QColor(250, 240, 20));
        s.setPalette(palette);
    };
    const auto larger = [](uClockStrip& s) {
        QFont font = s.font();
        font.setPointSizeF(font.pointSizeF() * 1.5);
        s.setFont(font);
    };
    const QDate day(2026, 5, 4);
    const QDate nextDay = day.addDays(1);
    const std::vector<Step> steps{
        {"next second", QDateTime(day, QTime(9, 5, 8)), {}},
        {"ten seconds on", QDateTime(day, QTime(9, 5, 18)), {}},
        {"new minute", QDateTime(day, QTime(9, 6, 0)), {}},
        {"into the minute", QDateTime(day, QTime(9, 6, 1)), {}},
        {"new hour", QDateTime(day, QTime(10, 0, 0)), {}},
        {"jump within a minute", QDateTime(day, QTime(10, 0, 42)), {}},
        {"the same second a minute on", QDateTime(day, QTime(10, 1, 42)), {}},
        {"back within that minute", QDateTime(day, QTime(10, 1, 12)), {}},
        {"new colours", QDateTime(day, QTime(10, 0, 43)), darker},
        {"on in them", QDateTime(day, QTime(10, 0, 44)), {}},
        {"larger font", QDateTime(day, QTime(10, 0, 45)), larger},
        {"on in it", QDateTime(day, QTime(10, 0, 46)), {}},
        {"end of the day", QDateTime(day, QTime(23, 59, 59)), {}},
        {"new day", QDateTime(nextDay, QTime(0, 0, 0)), {}},
        {"into the new day", QDateTime(nextDay, QTime(0, 0, 1)), {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change) {
            step.change(*strip);
            QCoreApplication::sendPostedEvents();
        }
        Clock::setNow(step.setTo);
        EXPECT_EQ(strip->TimeText(), step.setTo.time().toString(QStringLiteral("hh:mm:ss")));
        clock = QRect(800 - strip->ClockWidth() / 15, 0, strip->ClockWidth() / 15, 40);
        EXPECT_EQ(picture().copy(clock), painted());
    }
}

// While the window's picture waits for its new size the clock is repainted the usual way, and
// shows the new second all the same.
TEST_F(ClockStripInWindow, IsRepaintedWhileTheWindowWaitsForItsNewSize) {
    PaintWatch stripPaints(strip);
    window.resize(900, 40);
    Clock::advance(1000);
    EXPECT_GE(stripPaints.paints, 1);
    const QImage shown = picture().copy(clock);
    EXPECT_EQ(shown, painted());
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
