#pragma once

#include <QList>
#include <QRect>

// The arithmetic of the main window's layout, in twips (15 to a pixel). The window applies
// the rectangles; keeping the numbers here lets them be checked without a window.
namespace MainWindowLayout {

inline constexpr int kTwipsPerPixel = 15;

// Design sizes of the four strips.
inline constexpr int kCartGroupsWidth = 2475;
inline constexpr int kLogScrollWidth = 450;
inline constexpr int kClockStripHeight = 1170;
inline constexpr int kPlayersHeight = 1110;
inline constexpr int kScrollButtonWidth = 435;
inline constexpr int kScrollButtonHeight = 975;
inline constexpr int kStatusBarHeight = 255;
inline constexpr int kLengthLabelWidth = 630;
inline constexpr int kLengthLabelHeight = 300;
inline constexpr int kMinimumWidthPixels = 1000;
inline constexpr int kMinimumHeightPixels = 650;

int toPixels(int twips);
int toTwips(int pixels);

// Split windows side by side over the inner width, each the full inner height; the column
// width is rounded to the nearest twip, halves to even.
QList<QRect> TileSplitWindows(int numberSplits, int innerWidth, int innerHeight);

// One mini player per engine player across the strip; at least one.
QList<QRect> PlayersStrip(int playerCount, int stripWidth, int stripHeight);

struct CartGroupStrip {
    QRect tabs;
    QRect rangeArea;
    QList<QRect> groups;  // 20, inside the strip
    QList<QRect> lengths; // 20, bottom-right corner of each group panel
    QList<QRect> ranges;  // 20, inside the range area
};
CartGroupStrip CartGroups(int stripWidth, int stripHeight, int tabHeight);

struct ClockStrip {
    QRect clock;
    QRect statusBar;
    QRect masterStatus;
};
// The master-status panel covers the status bar's "netmaster" panel (its left as the status bar
// reports it, relative to the bar).
ClockStrip ClockSweep(int stripWidth, int stripHeight, int clockWidth, int masterPanelLeft,
                      int masterPanelWidth);

struct LogControls {
    QRect dumpGroups;
    int separatorX = 0;      // the dark line; the light line is 15 to its right
    int logControlsLeft = 0; // where the transport buttons' container starts
};
LogControls LogControlsStrip(bool cartGroupsShown, int cartGroupsWidth, int dumpGroupsWidth,
                             int dumpGroupsHeight);

struct ScrollButtons {
    QRect up;
    QRect down;
};
ScrollButtons LogScrollButtons(int stripHeight);

} // namespace MainWindowLayout
