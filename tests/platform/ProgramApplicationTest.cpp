#include "ProgramApplication.h"

#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Notes the timer events that reach it and eats those meant for one object.
class TimerEventWatch : public QObject {
public:
    explicit TimerEventWatch(const QObject* eaten = nullptr) : m_eaten(eaten) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer)
            return false;
        m_seen.push_back(watched);
        return watched == m_eaten;
    }

    bool Saw(const QObject* receiver) const {
        return std::find(m_seen.begin(), m_seen.end(), receiver) != m_seen.end();
    }

private:
    const QObject* m_eaten;
    std::vector<const QObject*> m_seen;
};

class TimedWidget : public QWidget {
public:
    int Ticks = 0;

protected:
    void timerEvent(QTimerEvent*) override { ++Ticks; }
};

// Waits until a free-running timer has fired a few times: time enough for a watched timer of
// the same period to have fired as well.
void letTimersRun(QTimer& pace) {
    QSignalSpy paced(&pace, &QTimer::timeout);
    pace.start(5);
    while (paced.size() < 3 && paced.wait(2000)) {
    }
    ASSERT_GE(paced.size(), 3);
}

TEST(ProgramApplication, TheTestsRunOnTheProgramsApplication) {
    EXPECT_NE(qobject_cast<ProgramApplication*>(qApp), nullptr);
}

TEST(ProgramApplication, ATimersEventPassesTheApplicationFilterOnItsWay) {
    TimerEventWatch watch;
    qApp->installEventFilter(&watch);
    QTimer timer;
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start(5);
    EXPECT_TRUE(fired.wait(2000));
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.Saw(&timer));
}

// A filter that takes a timer's event keeps it from the timer, on the application and on the
// timer itself.
TEST(ProgramApplication, AFilterThatTakesATimersEventStopsIt) {
    for (const bool onApplication : {true, false}) {
        SCOPED_TRACE(onApplication ? "application filter" : "timer's own filter");
        QTimer timer, pace;
        TimerEventWatch watch(&timer);
        QObject& watched = onApplication ? static_cast<QObject&>(*qApp) : timer;
        watched.installEventFilter(&watch);
        QSignalSpy fired(&timer, &QTimer::timeout);
        timer.start(5);
        letTimersRun(pace);
        watched.removeEventFilter(&watch);
        EXPECT_TRUE(watch.Saw(&timer));
        EXPECT_EQ(fired.size(), 0);
    }
}

TEST(ProgramApplication, AWidgetsOwnTimerStillReachesIt) {
    TimedWidget widget;
    TimerEventWatch watch;
    qApp->installEventFilter(&watch);
    widget.startTimer(5);
    QTimer pace;
    letTimersRun(pace);
    qApp->removeEventFilter(&watch);
    EXPECT_GT(widget.Ticks, 0);
    EXPECT_TRUE(watch.Saw(&widget));
}

} // namespace
