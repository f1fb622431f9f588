/*
 * Builds the global hot-key handler on first request. Its targets are lambdas onto this window and
 * its splits, and every window's key handling goes through ProcessGlobalHotKey. The same cart
 * group actions are also handed to the network master's control source. The file also supplies a
 * default command performer that forwards to the global command processor, and opens a shared web
 * browser whose key preview runs through the hot keys. The lambdas capture this and read m_splits
 * only when they run, so splits loaded after wiring are the ones used.
 */
#include "frmMain.h"

#include "IGraphicsRenderer.h"
#include "IPlayers.h"
#include "ShellGlobals.h"
#include "cCommandProcessor.h"
#include "cGlobalHotKeys.h"
#include "cSplits.h"

#include "frmNetworkMaster.h"

// The shortcuts shared by every window, the command processor as the main window's parts use it
// (item start commands), and what the control source reaches of the main window.

namespace {

// Returns false without a call when no splits are loaded. The group is narrowed to std::int16_t,
// so values outside that range wrap before they reach CartGroupPlay.
bool playGroup(cSplits* splits, int group, bool notifyNetwork) {
    return splits && splits->CartGroupPlay(static_cast<std::int16_t>(group), notifyNetwork, 0);
}

} // namespace

cGlobalHotKeys& frmMain::HotKeys() {
    // Made once, on whichever call asks first. Later calls return the same handler with its
    // targets already set.
    if (!m_hotKeys) {
        m_hotKeys = std::make_unique<cGlobalHotKeys>();
        // These keys act on the splits, and do nothing while none are loaded.
        const auto onSplits = [this](void (*action)(cSplits&)) {
            // The returned closure checks m_splits each time a key fires, not when it is built, so
            // a key pressed before splits load does nothing.
            return [this, action] {
                if (m_splits)
                    action(*m_splits);
            };
        };
        cGlobalHotKeys::Targets t;
        // Tests gPlayers at each call, so the answer follows players being created or dropped
        // after wiring.
        t.PlayersExist = [] { return gPlayers != nullptr; };
        t.BreakPlay = onSplits([](cSplits& s) { s.BreakPlay(true, 0); });
        t.KillAllOutput = onSplits([](cSplits& s) { s.KillAllOutput(true, 0); });
        t.BreakReCueCurrent = onSplits([](cSplits& s) { s.BreakReCueCurrent(true, 0); });
        t.BreakCuePrevious = onSplits([](cSplits& s) { s.BreakCuePrevious(true, 0); });
        t.BreakDump = onSplits([](cSplits& s) { s.BreakDump(true, true, 0); });
        t.CartGroupDumpAll = onSplits([](cSplits& s) { s.CartGroupDumpAll(true, 0); });
        // The hot key always notifies the network and discards CartGroupPlay's result. The control
        // source below passes its own flag instead.
        t.CartGroupPlay = [this](int group) { playGroup(m_splits, group, true); };
        t.ClickCartGroupPanel = [this](int panel) { pnlCartGroup_Click(panel); };
        t.ToggleCartGroupRangeDisplay = [this] { ToggleCartGroupRangeDisplay(); };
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

// Used as the web browser's key preview, so a key that reaches the browser is first offered to the
// shared hot keys.
bool frmMain::PreviewKey(const QKeyEvent& key) {
    return cGlobalHotKeys::Leftover(
               key, [this](int code, int shift) { return ProcessGlobalHotKey(code, shift); }) == 0;
}

void frmMain::wireControlSource(frmNetworkMaster& window) {
    frmNetworkMaster::ControlSourceHost host;
    host.CartGroupPlay = [this](int group, bool notifyNetwork) {
        return playGroup(m_splits, group, notifyNetwork);
    };
    host.ToggleCartGroupRangeDisplay = [this] { ToggleCartGroupRangeDisplay(); };
    host.CartGroupRangesVisible = [this] { return CartGroupRangesVisible(); };
    host.SetDisplayCartGroupRangeBase = [this](int base, bool notifyNetwork) {
        SetDisplayCartGroupRangeBase(base, notifyNetwork);
    };
    host.HideCartGroupRangeDisplay = [this] { HideCartGroupRangeDisplay(); };
    host.DisplayCartGroupRangeBase = [this] { return DisplayCartGroupRangeBase(); };
    window.SetControlSourceHost(host);
}

void frmMain::wireMacros() {
    // Keeps any performer already supplied. The default one checks gCommandProcessor on each call,
    // so a command arriving before the processor exists is dropped.
    if (!m_services.PerformCommand) {
        m_services.PerformCommand = [](const QString& command, const QString& caller) {
            if (gCommandProcessor)
                gCommandProcessor->PerformCommand(command, caller, true);
        };
    }
}

bool frmMain::ShowWebPage(const QString& caption, const QString& url) {
    // Created once with this window as parent and reused afterwards. Each call reloads it only if
    // it is not loaded, then recolours, shows and navigates it.
    if (!m_webBrowser) {
        m_webBrowser =
            new frmQuickWebBrowser(this, [this](const QKeyEvent& key) { return PreviewKey(key); });
    }
    if (!m_webBrowser->IsLoaded())
        m_webBrowser->Load();
    m_webBrowser->SetBackColour(m_renderer->BackgroundColour());
    m_webBrowser->show();
    m_webBrowser->raise();
    m_webBrowser->Navigate(caption, url, QString());
    m_webBrowser->SetEditable(false);
    return true;
}
