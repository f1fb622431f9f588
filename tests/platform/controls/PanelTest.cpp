/*
 * Checks uPanel3: the order of its mouse signals, that only a left press and release on an enabled
 * panel clicks, how it holds a renderer and when it repaints, and its caption and picture.
 * EventLog turns each MouseDown, Click and MouseUp into a line of text so the order can be
 * compared whole; PaintCounter counts paint events through an event filter. The fixture shows a 60
 * by 30 panel for every test.
 */
#include "IGraphicsRenderServices.h"
#include "TestEnvironment.h"
#include "uPanel3.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Records the panel's mouse events in the order they arrive.
struct EventLog {
    explicit EventLog(uPanel3& panel) {
        QObject::connect(&panel, &uPanel3::MouseDown, [this](Qt::MouseButton button, auto, auto) {
            // The button is logged as its Qt enum number, 1 for left and 2 for right, which the
            // expected lists use.
            events << QStringLiteral("down %1").arg(int(button));
        });
        QObject::connect(&panel, &uPanel3::Click, [this] { events << QStringLiteral("click"); });
        QObject::connect(&panel, &uPanel3::MouseUp, [this](Qt::MouseButton button, auto, auto) {
            events << QStringLiteral("up %1").arg(int(button));
        });
    }
    QStringList events;
};

class Panel : public testing::Test {
protected:
    Panel() {
        panel.resize(60, 30);
        panel.show();
    }
    uPanel3 panel;
};

TEST_F(Panel, ClickComesBetweenPressAndRelease) {
    EventLog log(panel);
    QTest::mouseClick(&panel, Qt::LeftButton);
    // Click is raised after the press and before the release.
    EXPECT_EQ(log.events, QStringList({QStringLiteral("down 1"), QStringLiteral("click"),
                                       QStringLiteral("up 1")}));
}

TEST_F(Panel, ReleaseAwayFromThePanelOrOtherButtonsDoNotClick) {
    EventLog log(panel);
    QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
    // Releasing at x 200, outside the 60-wide panel, gives down and up with no click; the right
    // click that follows brings no click either.
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(200, 5));
    QTest::mouseClick(&panel, Qt::RightButton);
    EXPECT_EQ(log.events, QStringList({QStringLiteral("down 1"), QStringLiteral("up 1"),
                                       QStringLiteral("down 2"), QStringLiteral("up 2")}));
}

TEST_F(Panel, DisabledPanelDoesNotClick) {
    QSignalSpy clicks(&panel, &uPanel3::Click);
    panel.setEnabled(false);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    panel.setEnabled(true);
    QTest::mouseClick(&panel, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(Panel, HasARendererOfItsOwnUntilGivenASharedOne) {
    // A new panel already has a renderer, and another panel's is a different one.
    const auto own = panel.Renderer();
    ASSERT_TRUE(own);
    uPanel3 other;
    EXPECT_NE(other.Renderer(), own);

    IGraphicsRenderServices services;
    auto green = services.CreateRenderer();
    green->SetBaseColour(65280);
    panel.SetRenderer(green);
    // One renderer from the services can be shared by several panels.
    other.SetRenderer(green);
    EXPECT_EQ(panel.Renderer(), green);
    EXPECT_EQ(other.Renderer(), green);

    // Null is ignored and the shared renderer stays.
    panel.SetRenderer(nullptr);
    EXPECT_EQ(panel.Renderer(), green) << "a panel never loses its renderer";
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint go on to the panel, so counting does not change drawing.
        return false;
    }
    int paints = 0;
};

TEST_F(Panel, RepaintsWhenItsCurrentRendererChangesOnly) {
    // Waits until the window is exposed, since no paint events come before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    PaintCounter counter;
    panel.installEventFilter(&counter);
    const auto first = panel.Renderer();
    auto second = std::make_shared<IGraphicsRenderer>();
    panel.SetRenderer(second);
    // QTRY_VERIFY keeps processing events until a paint arrives, as repaints are queued rather
    // than done at once.
    QTRY_VERIFY(counter.paints > 0);

    counter.paints = 0;
    // A change to the replaced renderer must bring no paint, showing the panel no longer listens
    // to it.
    first->SetBaseColour(255);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "the replaced renderer no longer reaches the panel";

    second->SetBaseColour(255);
    // The current renderer's change does bring a repaint.
    QTRY_VERIFY(counter.paints > 0);
}

TEST_F(Panel, CaptionAndPicture) {
    panel.SetCaption(QStringLiteral("Group 1"));
    EXPECT_EQ(panel.Caption(), QStringLiteral("Group 1"));
    QPixmap arrow(8, 8);
    arrow.fill(Qt::black);
    panel.SetPicture(arrow);
    EXPECT_EQ(panel.Picture().size(), QSize(8, 8));
}

} // namespace
