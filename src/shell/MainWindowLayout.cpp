/*
 * Pure rectangle arithmetic for the main window's strips, in twips, with no widget access. Each
 * function builds its rectangles from the header's constants and the margins here, and every
 * divided size goes through roundHalfEven.
 */
#include "MainWindowLayout.h"

#include <cmath>

namespace MainWindowLayout {

namespace {

constexpr int kMargin = 60;
constexpr int kGroupGap = 30;
constexpr int kNumberGroups = 20;
constexpr int kLengthRightGap = 75;
constexpr int kLightLineOffset = 15;
constexpr int kStatusClockGap = 840;

int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

int toPixels(int twips) {
    return roundHalfEven(double(twips) / kTwipsPerPixel);
}

int toTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

// The column width is rounded once and then stepped: 3 splits over 1000 give columns at 0, 333 and
// 666, one twip short of the width. Fewer than one split gives no windows.
QList<QRect> TileSplitWindows(int numberSplits, int innerWidth, int innerHeight) {
    QList<QRect> windows;
    if (numberSplits < 1)
        return windows;
    const int w = roundHalfEven(double(innerWidth) / numberSplits);
    for (int i = 1; i <= numberSplits; ++i)
        windows.append(QRect((i - 1) * w, 0, w, innerHeight));
    return windows;
}

QList<QRect> PlayersStrip(int playerCount, int stripWidth, int stripHeight) {
    const int n = std::max(1, playerCount);
    const int w = roundHalfEven(double(stripWidth) / n);
    QList<QRect> players;
    for (int i = 1; i <= n; ++i)
        players.append(QRect(w * (i - 1), 0, w, stripHeight));
    return players;
}

// Groups step by f, the usable height divided by 20: a strip 6120 high gives f = 300 and panels
// 270 high. Length labels sit 75 in from a panel's right and 60 above its bottom. Ranges repeat
// the panels but start from the range area's origin.
CartGroupStrip CartGroups(int stripWidth, int stripHeight, int tabHeight) {
    CartGroupStrip strip;
    strip.tabs = QRect(0, 0, stripWidth, stripHeight);
    const int w = stripWidth;
    const int h = stripHeight;
    strip.rangeArea = QRect(kMargin, kMargin, w - tabHeight - 2 * kMargin, h - 2 * kMargin);
    const int f = roundHalfEven(double(h - 2 * kMargin) / kNumberGroups);
    const int p = roundHalfEven(double(w - tabHeight - 2 * kMargin));
    for (int l = 1; l <= kNumberGroups; ++l) {
        const QRect group(kMargin, kMargin + f * (l - 1), p, f - kGroupGap);
        strip.groups.append(group);
        strip.lengths.append(
            QRect(group.left() + group.width() - kLengthRightGap - kLengthLabelWidth,
                  group.top() + group.height() - kMargin - kLengthLabelHeight, kLengthLabelWidth,
                  kLengthLabelHeight));
        strip.ranges.append(QRect(0, f * (l - 1), p, f - kGroupGap));
    }
    return strip;
}

ClockStrip ClockSweep(int stripWidth, int stripHeight, int clockWidth, int masterPanelLeft,
                      int masterPanelWidth) {
    ClockStrip strip;
    strip.clock = QRect(0, 0, stripWidth, stripHeight);
    // The bar starts 60 from the left and its bottom is 60 above the strip's bottom. Its width
    // leaves the clock's width plus 840 at the right.
    strip.statusBar = QRect(kMargin, stripHeight - kMargin - kStatusBarHeight,
                            stripWidth - clockWidth - kStatusClockGap, kStatusBarHeight);
    strip.masterStatus = QRect(masterPanelLeft, strip.statusBar.top() + kGroupGap, masterPanelWidth,
                               kStatusBarHeight - kGroupGap);
    return strip;
}

LogControls LogControlsStrip(bool cartGroupsShown, int cartGroupsWidth, int dumpGroupsWidth,
                             int dumpGroupsHeight) {
    LogControls controls;
    controls.dumpGroups = QRect(kMargin, kMargin, dumpGroupsWidth, dumpGroupsHeight);
    // With cart groups shown, the dark line sits at their width; otherwise it sits 60 past the
    // dump groups' right edge.
    controls.separatorX =
        cartGroupsShown ? cartGroupsWidth : controls.dumpGroups.left() + dumpGroupsWidth + kMargin;
    controls.logControlsLeft = controls.separatorX + kLightLineOffset + kMargin;
    return controls;
}

ScrollButtons LogScrollButtons(int stripHeight) {
    return {QRect(0, 0, kScrollButtonWidth, kScrollButtonHeight),
            QRect(0, stripHeight - kGroupGap - kScrollButtonHeight, kScrollButtonWidth,
                  kScrollButtonHeight)};
}

} // namespace MainWindowLayout
