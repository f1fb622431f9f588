/*
 * Handles the main window's transport buttons and the stepping of the split windows' log displays
 * from break to break. Each transport click makes one call on all the splits and then activates
 * split 1's sub-window. Scrolling takes the earliest break time shown by any split display that
 * holds log items, asks the splits for the next or previous break, and moves every display to it.
 * A hold runs through scrollPressed, then the timer's ticks, which set a done flag so the ending
 * click adds nothing; scrollReleased clears that flag, so the click must be handled before it.
 */
#include "frmMain.h"

#include "ISplitDisplay.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

constexpr int kFirstRepeatMs = 500;
constexpr int kRepeatMs = 100;
const QString kTagUp = QStringLiteral("0");
const QString kTagDown = QStringLiteral("1");

} // namespace

// Transport: one call on all splits, the network told, then the focus to split 1's window.

void frmMain::cmdPlayBreak_Click() {
    if (m_splits)
        m_splits->BreakPlay(true, 0);
    focusSplitOne();
}

void frmMain::cmdCueBreak_Click() {
    if (m_splits)
        m_splits->BreakReCueCurrent(true, 0);
    focusSplitOne();
}

void frmMain::cmdDumpBreak_Click() {
    if (m_splits)
        m_splits->BreakDump(true, true, 0);
    focusSplitOne();
}

void frmMain::cmdPreviousBreak_Click() {
    if (m_splits)
        m_splits->BreakCuePrevious(true, 0);
    focusSplitOne();
}

void frmMain::cmdDumpGroups_Click() {
    if (m_splits)
        m_splits->CartGroupDumpAll(true, 0);
    focusSplitOne();
}

void frmMain::focusSplitOne() {
    if (QMdiSubWindow* window = SplitSubWindow(1)) {
        m_mdiArea->setActiveSubWindow(window);
        if (window->widget())
            window->widget()->setFocus();
    }
}

// Scrolling the split windows' log displays from break to break.

void frmMain::scrollDisplays(bool down) {
    if (!m_splits)
        return;
    const int count = m_splits->Settings().NumberSplits();
    // -1 marks no time found yet; for example, displays at 10.5 and 9.0 leave 9.0, and a step down
    // then asks for the first break after 9.01.
    float shown = -1.0f;
    for (int i = 1; i <= count; ++i) {
        const cSplit* split = m_splits->Split(i);
        const ISplitDisplay* display = m_splitDisplays[size_t(i - 1)];
        if (!split || !display || !split->HasLogItems())
            continue;
        const float t = display->DisplayBreakTime();
        if (shown == -1.0f || t < shown)
            shown = t;
    }
    // The 0.01 offset keeps the break already shown from being found again.
    const float target = down ? m_splits->GetFirstBreakTimeByTime(shown + 0.01f)
                              : m_splits->GetLastBreakTimeByTime(shown - 0.01f);
    // A negative time means no break lies that way, so the displays stay where they are.
    if (target < 0.0f)
        return;
    for (int i = 1; i <= count; ++i) {
        if (ISplitDisplay* display = m_splitDisplays[size_t(i - 1)])
            display->DisplayBreak(target);
    }
}

void frmMain::ScrollDisplayUp() {
    scrollDisplays(false);
}

void frmMain::ScrollDisplayDown() {
    scrollDisplays(true);
}

void frmMain::ScrollToCurrent() {
    if (!m_splits)
        return;
    for (int i = 1; i <= m_splits->Settings().NumberSplits(); ++i) {
        if (ISplitDisplay* display = m_splitDisplays[size_t(i - 1)])
            display->UpdateLogDisplay(true);
    }
}

// Hold to repeat: the first step after 500 ms, then one every 100 ms until the release. The
// click that ends a hold adds no step of its own.

void frmMain::scrollPressed(bool down) {
    m_timerScrollTag = down ? kTagDown : kTagUp;
    m_timerScroll.setInterval(kFirstRepeatMs);
    m_timerScroll.start();
}

void frmMain::scrollTimerTick() {
    // The first tick came after 500 ms; from here on the steps come every 100 ms.
    m_timerScroll.setInterval(kRepeatMs);
    if (m_timerScrollTag == kTagUp) {
        ScrollDisplayUp();
        m_logUpDone = true;
    } else if (m_timerScrollTag == kTagDown) {
        ScrollDisplayDown();
        m_logDownDone = true;
    } else {
        // A tag that is neither up nor down ends the repeat.
        m_timerScroll.stop();
    }
}

void frmMain::scrollClicked(bool down) {
    // A hold that has already stepped swallows the click that ends it.
    if (down ? m_logDownDone : m_logUpDone)
        return;
    if (down)
        ScrollDisplayDown();
    else
        ScrollDisplayUp();
}

void frmMain::scrollReleased(bool down) {
    m_timerScroll.stop();
    (down ? m_logDownDone : m_logUpDone) = false;
}
