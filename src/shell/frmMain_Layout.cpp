// Where every strip's widgets stand, worked out from the current sizes on each resize.
#include "frmMain.h"

#include "MainWindowLayout.h"
#include "cSettings.h"
#include "cSplits.h"
#include "uCartGroupTabs.h"
#include "uClockStrip.h"
#include "uHoverButton.h"
#include "uMiniPlayer.h"
#include "uPanel3.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <algorithm>

namespace {

using MainWindowLayout::toPixels;
using MainWindowLayout::toTwips;

// Size of the dump-groups button in twips; both values go through toPixels or into
// LogControlsStrip as twips.
constexpr int kDumpGroupsWidth = 2250;
constexpr int kDumpGroupsHeight = 750;
// Room for a range name on two lines.
constexpr int kTabWidthPixels = 26;

// Converts left, top, width and height one by one, so the right and bottom edges come from rounded
// widths rather than from converting the far edge itself.
QRect pixels(const QRect& twips) {
    return QRect(toPixels(twips.left()), toPixels(twips.top()), toPixels(twips.width()),
                 toPixels(twips.height()));
}

} // namespace

// Clock strip before log controls: layoutLogControls reads m_statusMain's geometry, which
// layoutClockStrip has just set. Split windows are tiled last.
void frmMain::LayoutStrips() {
    layoutCartGroups();
    layoutClockStrip();
    layoutLogControls();
    layoutScrollButtons();
    layoutPlayers();
    TileSplitWindows();
}

void frmMain::layoutCartGroups() {
    // Skipped while minimised, and until the last cart group panel exists, since the loop below
    // sets the geometry of every panel.
    if (isMinimized() || !m_pnlCartGroup[kCartGroupPanels - 1])
        return;
    const int tabHeight = toTwips(kTabWidthPixels);
    const MainWindowLayout::CartGroupStrip strip = MainWindowLayout::CartGroups(
        toTwips(m_picCartGroups->width()), toTwips(m_picCartGroups->height()), tabHeight);
    m_tbsCartGroups->setGeometry(pixels(strip.tabs));
    // The tab control fills the right-hand kTabWidthPixels of m_tbsCartGroups at full height, in
    // that widget's own coordinates.
    m_cartGroupTabs->setGeometry(m_tbsCartGroups->width() - kTabWidthPixels, 0, kTabWidthPixels,
                                 m_tbsCartGroups->height());
    m_picCartGroupRanges->setGeometry(pixels(strip.rangeArea));
    for (int l = 0; l < kCartGroupPanels; ++l) {
        m_pnlCartGroup[size_t(l)]->setGeometry(pixels(strip.groups[l]));
        // Lengths come in strip coordinates but the label sits inside its group panel: a group at
        // (100,0) with its length at (150,20) puts the label at (50,20).
        const QRect label = strip.lengths[l].translated(-strip.groups[l].topLeft());
        m_pnlCartGroupLength[size_t(l)]->setGeometry(pixels(label));
        // keepCaptionClearOfLength takes the panel number from 1, the loop index from 0.
        keepCaptionClearOfLength(l + 1);
        m_pnlCartGroupRange[size_t(l)]->setGeometry(pixels(strip.ranges[l]));
    }
}

void frmMain::layoutClockStrip() {
    if (isMinimized())
        return;
    // With no "netmaster" label in the status bar, its x and width both count as 0.
    QWidget* master = m_statusMain->findChild<QLabel*>(QStringLiteral("netmaster"));
    const MainWindowLayout::ClockStrip strip = MainWindowLayout::ClockSweep(
        toTwips(m_picClockSweep->width()), toTwips(m_picClockSweep->height()),
        m_ctlClockSweep->ClockWidth(), toTwips(master ? master->x() : 0),
        toTwips(master ? master->width() : 0));
    m_ctlClockSweep->setGeometry(pixels(strip.clock));
    m_statusMain->setGeometry(pixels(strip.statusBar));
    // Activating the layout places the bar's labels for its new size at once, so master's x and
    // width read below match the new geometry.
    m_statusMain->layout()->activate();
    // The panel's left is the status bar's own, so it stands over the panel within the bar.
    const QRect masterRect = pixels(strip.masterStatus);
    m_pnlMasterStatus->setGeometry(m_statusMain->x() + (master ? master->x() : 0), masterRect.top(),
                                   master ? master->width() : 0, masterRect.height());
    m_pnlMasterStatus->raise();
}

void frmMain::layoutLogControls() {
    const MainWindowLayout::LogControls controls = MainWindowLayout::LogControlsStrip(
        CartGroupsShown(), MainWindowLayout::kCartGroupsWidth, kDumpGroupsWidth, kDumpGroupsHeight);
    m_cmdDumpGroups->setGeometry(pixels(controls.dumpGroups));
    const int dark = toPixels(controls.separatorX);
    const int height = toPixels(kDumpGroupsHeight);
    m_lineSepDark->setGeometry(dark, toPixels(60), 2, height);
    m_lineSepLight->setGeometry(dark + 1, toPixels(60), 2, height);
    const int left = toPixels(controls.logControlsLeft);
    // Spans from left to the status bar's right edge, clamped at 0 when left lies past that edge.
    const int width = std::max(0, m_statusMain->geometry().right() - left);
    m_picLogControls->setGeometry(left, toPixels(60), width, height);
    // Raised in this order, so each of these widgets stands above those raised before it.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_cmdDumpGroups), static_cast<QWidget*>(m_lineSepDark),
          static_cast<QWidget*>(m_lineSepLight), m_picLogControls})
        widget->raise();
}

void frmMain::layoutScrollButtons() {
    const MainWindowLayout::ScrollButtons buttons =
        MainWindowLayout::LogScrollButtons(toTwips(m_picLogScrollButtons->height()));
    m_cmdLogUp->setGeometry(pixels(buttons.up));
    m_cmdLogDown->setGeometry(pixels(buttons.down));
}

void frmMain::layoutPlayers() {
    const QList<QRect> places = MainWindowLayout::PlayersStrip(
        int(m_ctlPlayer.size()), toTwips(m_picPlayers->width()), toTwips(m_picPlayers->height()));
    // Stops at the shorter of the players and places lists, so a count mismatch leaves extra
    // players where they were.
    for (qsizetype i = 0; i < m_ctlPlayer.size() && i < places.size(); ++i)
        m_ctlPlayer[i]->setGeometry(pixels(places[i]));
}

void frmMain::TileSplitWindows() {
    if (!m_splits || m_splits->Settings().NumberSplits() < 1)
        return;
    const int count = m_splits->Settings().NumberSplits();
    const QList<QRect> places = MainWindowLayout::TileSplitWindows(
        count, toTwips(m_mdiArea->viewport()->width()), toTwips(m_mdiArea->viewport()->height()));
    // Split sub-windows are numbered from 1 and places from 0. A split whose sub-window is not
    // found keeps its geometry.
    for (int i = 1; i <= count && i <= places.size(); ++i) {
        if (QMdiSubWindow* window = SplitSubWindow(i))
            window->setGeometry(pixels(places[i - 1]));
    }
}

// Each resize lays out every strip again from the new sizes.
void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutStrips();
}

void frmMain::changeEvent(QEvent* event) {
    // Moves between other states re-lay only once the window is no longer minimised.
    QMainWindow::changeEvent(event);
    // Restoring a minimised window lays out what was skipped meanwhile.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        LayoutStrips();
}
