#include "frmMain.h"

#include "IPlayers.h"
#include "ShellGlobals.h"
#include "cCommandProcessor.h"
#include "cGlobalHotKeys.h"
#include "cSplits.h"

#include <QKeyEvent>

// The shortcuts shared by every window, and the command processor as the main window's
// parts use it (item start commands).

cGlobalHotKeys& frmMain::HotKeys() {
    if (!m_hotKeys) {
        m_hotKeys = std::make_unique<cGlobalHotKeys>();
        cGlobalHotKeys::Targets t;
        t.PlayersExist = [] { return gPlayers != nullptr; };
        const auto splits = [this] { return m_splits; };
        t.BreakPlay = [splits] {
            if (splits())
                splits()->BreakPlay(true, 0);
        };
        t.KillAllOutput = [splits] {
            if (splits())
                splits()->KillAllOutput(true, 0);
        };
        t.BreakReCueCurrent = [splits] {
            if (splits())
                splits()->BreakReCueCurrent(true, 0);
        };
        t.BreakCuePrevious = [splits] {
            if (splits())
                splits()->BreakCuePrevious(true, 0);
        };
        t.BreakDump = [splits] {
            if (splits())
                splits()->BreakDump(true, true, 0);
        };
        t.SetDisplayCartGroupRangeBase = [this](int base) {
            SetDisplayCartGroupRangeBase(base, true);
        };
        t.ScrollDisplayUp = [this] { ScrollDisplayUp(); };
        t.ScrollDisplayDown = [this] { ScrollDisplayDown(); };
        t.ScrollToCurrent = [this] { ScrollToCurrent(); };
        m_hotKeys->SetTargets(t);
    }
    return *m_hotKeys;
}

int frmMain::ProcessGlobalHotKey(int keyCode, int shift) {
    return HotKeys().ProcessGlobalHotKey(keyCode, shift);
}

void frmMain::ProcessGlobalHotKey(int key, Qt::KeyboardModifiers modifiers) {
    const int code = cGlobalHotKeys::VirtualKey(key, modifiers);
    if (code != 0)
        ProcessGlobalHotKey(code, cGlobalHotKeys::ShiftBits(modifiers));
}

void frmMain::keyPressEvent(QKeyEvent* event) {
    const int code = cGlobalHotKeys::VirtualKey(event->key(), event->modifiers());
    if (code != 0 &&
        ProcessGlobalHotKey(code, cGlobalHotKeys::ShiftBits(event->modifiers())) == 0) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMain::wireMacros() {
    if (!m_services.PerformCommand) {
        m_services.PerformCommand = [](const QString& command, const QString& caller) {
            if (gCommandProcessor)
                gCommandProcessor->PerformCommand(command, caller, true);
        };
    }
}
