#include "MainWindowLayout.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace MainWindowLayout;

TEST(MainWindowLayout, SplitWindowsShareTheInnerWidthRoundedToTheNearestTwip) {
    EXPECT_EQ(
        TileSplitWindows(3, 1000, 500),
        QList<QRect>({QRect(0, 0, 333, 500), QRect(333, 0, 333, 500), QRect(666, 0, 333, 500)}));
    // 1000 / 8 = 125; 1002 / 4 = 250.5 goes to the even 250, 1006 / 4 = 251.5 to 252.
    EXPECT_EQ(TileSplitWindows(4, 1002, 10)[3], QRect(750, 0, 250, 10));
    EXPECT_EQ(TileSplitWindows(4, 1006, 10)[3], QRect(756, 0, 252, 10));
    EXPECT_TRUE(TileSplitWindows(0, 1000, 500).isEmpty());
}

TEST(MainWindowLayout, MiniPlayersShareTheStrip) {
    const QList<QRect> five = PlayersStrip(5, 1000, 1110);
    ASSERT_EQ(five.size(), 5);
    EXPECT_EQ(five[4], QRect(800, 0, 200, 1110));
    EXPECT_EQ(PlayersStrip(1, 1000, 1110), QList<QRect>({QRect(0, 0, 1000, 1110)}));
    // A strip without players still lays out the one design player.
    EXPECT_EQ(PlayersStrip(0, 900, 1110), QList<QRect>({QRect(0, 0, 900, 1110)}));
}

TEST(MainWindowLayout, CartGroupPanelsStackDownTheStripWithTheirLengthInTheCorner) {
    // Strip 2475 by 8120, tabs 300 deep: rows of (8120 - 120) / 20 = 400, panels 2055 wide.
    const CartGroupStrip strip = CartGroups(2475, 8120, 300);
    EXPECT_EQ(strip.tabs, QRect(0, 0, 2475, 8120));
    EXPECT_EQ(strip.rangeArea, QRect(60, 60, 2055, 8000));
    ASSERT_EQ(strip.groups.size(), 20);
    EXPECT_EQ(strip.groups[0], QRect(60, 60, 2055, 370));
    EXPECT_EQ(strip.groups[19], QRect(60, 60 + 19 * 400, 2055, 370));
    // 75 from the panel's right edge, 60 from its bottom edge.
    EXPECT_EQ(strip.lengths[0], QRect(60 + 2055 - 75 - 630, 60 + 370 - 60 - 300, 630, 300));
    // Range panel l covers group panel l, inside the range area.
    EXPECT_EQ(strip.ranges[19].translated(strip.rangeArea.topLeft()), strip.groups[19]);
}

TEST(MainWindowLayout, ClockStripLeavesRoomForTheClockAndCoversTheMasterPanel) {
    const ClockStrip strip = ClockSweep(15000, 1170, 1200, 0, 3900);
    EXPECT_EQ(strip.clock, QRect(0, 0, 15000, 1170));
    EXPECT_EQ(strip.statusBar, QRect(60, 1170 - 60 - 255, 15000 - 1200 - 840, 255));
    EXPECT_EQ(strip.masterStatus, QRect(0, strip.statusBar.top() + 30, 3900, 225));
}

TEST(MainWindowLayout, SeparatorFollowsTheCartGroupsOrTheEjectButton) {
    const LogControls shown = LogControlsStrip(true, 2475, 2250, 750);
    EXPECT_EQ(shown.dumpGroups, QRect(60, 60, 2250, 750));
    EXPECT_EQ(shown.separatorX, 2475);
    EXPECT_EQ(shown.logControlsLeft, 2475 + 15 + 60);
    // Hidden cart groups: 60 right of the "Eject all Playing Groups" button.
    EXPECT_EQ(LogControlsStrip(false, 2475, 2250, 750).separatorX, 60 + 2250 + 60);
}

TEST(MainWindowLayout, ScrollButtonsSitAtTheTopAndTheBottom) {
    const ScrollButtons buttons = LogScrollButtons(9000);
    EXPECT_EQ(buttons.up, QRect(0, 0, 435, 975));
    EXPECT_EQ(buttons.down, QRect(0, 9000 - 30 - 975, 435, 975));
}

} // namespace
