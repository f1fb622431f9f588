/*
 * Checks uScrollBar: the value stays between the two limits in either order, Change is raised only
 * when the value really moves, a new bar starts at 0 in 0 to 32767, a press moves the value to the
 * spot under the pointer through ValueAt, and arrow, page and Home/End keys step the value. The
 * input fixture sets the upper limit to 23 and shows a bar 273 by 21 pixels.
 */
#include "TestEnvironment.h"
#include "uScrollBar.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct LimitCase {
    int lower;
    int upper;
    int requested;
    int expected;
};

class ScrollBarLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(ScrollBarLimits, ValueStaysBetweenTheLimits) {
    const LimitCase& c = GetParam();
    uScrollBar bar;
    bar.SetLowerLimit(c.lower);
    bar.SetUpperLimit(c.upper);
    // The value is clamped between the limits whichever is larger: limits 23 and 0 turn 30 into 23
    // and -4 into 0, and limits 4 and 4 hold it at 4.
    bar.SetValue(c.requested);
    EXPECT_EQ(bar.Value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollBarLimits,
                         testing::Values(LimitCase{0, 23, 12, 12}, LimitCase{0, 23, 0, 0},
                                         LimitCase{0, 23, 23, 23}, LimitCase{0, 23, 24, 23},
                                         LimitCase{0, 23, -1, 0}, LimitCase{5, 10, 0, 5},
                                         LimitCase{-10, -5, 0, -5},
                                         // limits the other way round
                                         LimitCase{23, 0, 30, 23}, LimitCase{23, 0, -4, 0},
                                         LimitCase{23, 0, 7, 7}, LimitCase{4, 4, 9, 4}));

TEST(ScrollBar, ChangeReportsEveryChangeOfValueAndNothingElse) {
    uScrollBar bar;
    bar.SetUpperLimit(23);
    QSignalSpy changes(&bar, &uScrollBar::Change);
    bar.SetValue(10);
    EXPECT_EQ(changes.count(), 1);
    bar.SetValue(10);
    // The same value, a colour and an unchanged lower limit raise no Change.
    bar.SetColour(255);
    bar.SetLowerLimit(0);
    EXPECT_EQ(changes.count(), 1) << "same value, colour and unchanged limits";

    // An upper limit of 5 under the value 10 pulls the value down to 5 and reports that.
    bar.SetUpperLimit(5);
    EXPECT_EQ(bar.Value(), 5);
    EXPECT_EQ(changes.count(), 2) << "a limit that moves the value reports it";
    // 99 is clamped to 5, the value already held, so nothing is raised.
    bar.SetValue(99);
    EXPECT_EQ(changes.count(), 2) << "clamped to where it already was";
}

TEST(ScrollBar, StartsAtZeroWithinTheStandardRange) {
    uScrollBar bar;
    EXPECT_EQ(bar.LowerLimit(), 0);
    EXPECT_EQ(bar.UpperLimit(), 32767);
    EXPECT_EQ(bar.Value(), 0);
}

class ScrollBarInput : public testing::Test {
protected:
    ScrollBarInput() {
        bar.SetUpperLimit(23);
        // Integer division gives a width of 273 and a height of 21 pixels.
        bar.resize(4095 / 15, 315 / 15);
        bar.show();
    }
    uScrollBar bar;
};

TEST_F(ScrollBarInput, PressingOnTheBarMovesTheValueThere) {
    QSignalSpy changes(&bar, &uScrollBar::Change);
    // The right edge gives the upper limit 23, the left edge 0 and the middle about 12, half of 23
    // being 11.5.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() - 1, 5));
    EXPECT_EQ(bar.Value(), 23);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_EQ(bar.Value(), 0);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(bar.width() / 2, 5));
    EXPECT_NEAR(bar.Value(), 12, 1);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(ScrollBarInput, ValueAtCoversTheRangeInOrderFromLeftToRight) {
    int previous = bar.ValueAt(0);
    EXPECT_EQ(previous, 0);
    // Moving right never lowers the value, so the range is covered in order.
    for (int x = 1; x < bar.width(); ++x) {
        const int value = bar.ValueAt(x);
        EXPECT_GE(value, previous);
        previous = value;
    }
    EXPECT_EQ(previous, 23);

    // With the limits swapped the lower limit 23 stays at the left, and the values fall towards 0
    // on the right.
    bar.SetLowerLimit(23);
    bar.SetUpperLimit(0);
    EXPECT_EQ(bar.ValueAt(0), 23) << "the lower limit stays at the left";
    EXPECT_EQ(bar.ValueAt(bar.width() - 1), 0);
}

TEST_F(ScrollBarInput, KeysStepWithinTheLimits) {
    bar.setFocus();
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Value(), 1);
    QTest::keyClick(&bar, Qt::Key_Left);
    QTest::keyClick(&bar, Qt::Key_Left);
    EXPECT_EQ(bar.Value(), 0);
    QTest::keyClick(&bar, Qt::Key_End);
    EXPECT_EQ(bar.Value(), 23);
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Value(), 23);
    // PageUp moves 2 down, from 23 to 21.
    QTest::keyClick(&bar, Qt::Key_PageUp);
    EXPECT_EQ(bar.Value(), 21);
    QTest::keyClick(&bar, Qt::Key_Home);
    EXPECT_EQ(bar.Value(), 0);

    bar.SetLowerLimit(23);
    bar.SetUpperLimit(0);
    bar.SetValue(10);
    // With limits 23 and 0, Right moves towards the upper limit 0, taking 10 down to 9.
    QTest::keyClick(&bar, Qt::Key_Right);
    EXPECT_EQ(bar.Value(), 9) << "right moves towards the upper limit";
}

} // namespace
