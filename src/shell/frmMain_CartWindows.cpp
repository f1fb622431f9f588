#include "frmMain.h"

#include "ShellGlobals.h"
#include "cCartPad.h"
#include "cProgramRoot.h"
#include "frmAudioBrowser.h"
#include "frmPad.h"
#include "uPad.h"

#include <QMenuBar>

// The audio browser, loaded hidden at start-up and shown from the View menu, the break editor
// and the pad; the pad window, loaded hidden on the pad's first use.

void frmMain::loadAudioBrowser() {
    frmAudioBrowser::Services services;
    services.ItemStore = itemStore();
    services.Players = [] { return gPlayers.get(); };
    services.ProcessGlobalHotKey = [this](int code, int shift) {
        return ProcessGlobalHotKey(code, shift);
    };
    services.Pad = [this]() -> uPad& { return *PadWindow().ctlPad(); };
    // Along the right edge, below the title and menu bars. Its width is the least its size
    // mode allows, so its right edge is the main window's.
    services.Placement = [this](const QSize& browserFrame) {
        const QRect frame = frameGeometry();
        const int top = frame.top() + (frame.height() - height()) + menuBar()->height();
        return QPoint(frame.right() + 1 - browserFrame.width(), top);
    };
    m_audioBrowser = std::make_unique<frmAudioBrowser>(services);
    gAudioBrowser = m_audioBrowser.get();
    m_audioBrowser->Load();

    const auto loadPad = [this] { PadWindow(); };
    connect(&m_root->Pad(), &cCartPad::Changed, this, loadPad, Qt::SingleShotConnection);
    connect(&m_root->Pad(), &cCartPad::Started, this, loadPad, Qt::SingleShotConnection);
}

void frmMain::unloadCartWindows() {
    m_padWindow.reset();
    if (m_audioBrowser) {
        m_audioBrowser->Unload();
        m_audioBrowser.reset();
    }
}

void frmMain::mnuAudioBrowser_Click() {
    if (!m_audioBrowser)
        return;
    m_audioBrowser->show();
    m_audioBrowser->raise();
    m_audioBrowser->activateWindow();
}

std::optional<QString> frmMain::BrowseForCart(QWidget* owner, const QString& cart) {
    if (!m_audioBrowser)
        return std::nullopt;
    return m_audioBrowser->BrowseModal(owner, cart);
}

frmPad& frmMain::PadWindow() {
    if (!m_padWindow) {
        frmPad::Services services;
        services.ProcessGlobalHotKey = [this](int code, int shift) {
            return ProcessGlobalHotKey(code, shift);
        };
        m_padWindow = std::make_unique<frmPad>(m_root->Pad(), services);
        m_padWindow->Load(itemStore(), gPlayers.get());
    }
    return *m_padWindow;
}
