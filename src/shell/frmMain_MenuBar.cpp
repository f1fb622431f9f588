// The menu bar and its entries; the dialogs they open are in frmMain_Menus.cpp.
#include "frmMain.h"

#include "HelpMenu.h"
#include "INetworkMasterWindow.h"
#include "cSplits.h"

#include <QMenu>
#include <QMenuBar>

// Adds the four menus once; calling it again would add a second set. The View Log and Split
// Settings submenus are left empty here, kept only in members.
void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    connect(file->addAction(tr("&Jump To Date/Time")), &QAction::triggered, this,
            &frmMain::mnuJump_Click);
    file->addSeparator();
    // The flag is set only after ConfirmQuit agrees and before close(), so it is already true
    // while the close runs. Declining leaves the window open with the flag unchanged.
    connect(file->addAction(tr("E&xit")), &QAction::triggered, this, [this] {
        if (ConfirmQuit()) {
            m_confirmedQuit = true;
            close();
        }
    });

    QMenu* view = menuBar()->addMenu(tr("&View"));
    connect(view->addAction(tr("&Audio Browser")), &QAction::triggered, this,
            &frmMain::mnuAudioBrowser_Click);
    view->addSeparator();
    m_mnuViewLog = view->addMenu(tr("&View Log"));
    view->addSeparator();
    // Does nothing while no splits are loaded.
    connect(view->addAction(tr("Update Future Log Warning")), &QAction::triggered, this, [this] {
        if (m_splits)
            m_splits->CheckForFutureLogFiles();
    });
    view->addSeparator();
    m_mnuDisplayCartGroups = view->addAction(tr("Display Cart &Groups"));
    // Starts checked. The triggered signal carries the new checked state straight to
    // SetCartGroupsShown.
    m_mnuDisplayCartGroups->setCheckable(true);
    m_mnuDisplayCartGroups->setChecked(true);
    connect(m_mnuDisplayCartGroups, &QAction::triggered, this,
            [this](bool checked) { SetCartGroupsShown(checked); });
    view->addSeparator();
    connect(view->addAction(tr("View Network &Master Status")), &QAction::triggered, this, [this] {
        // When networkMaster() returns null, the entry does nothing.
        if (INetworkMasterWindow* master = networkMaster())
            master->ShowWindow();
    });

    m_mnuSettings = menuBar()->addMenu(tr("Settin&gs"));
    // The object name lets findChild locate this menu by name.
    m_mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    connect(m_mnuSettings->addAction(tr("&Audio Settings")), &QAction::triggered, this,
            &frmMain::mnuAudioSettings_Click);
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("Solvane Settings (&Global)")), &QAction::triggered, this,
            &frmMain::mnuGlobalSolvaneSettings_Click);
    connect(m_mnuSettings->addAction(tr("&Cart Groups")), &QAction::triggered, this,
            &frmMain::mnuCartGroupSettings_Click);
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("Tavrin &File Locations")), &QAction::triggered, this,
            &frmMain::mnuTavrinFileLocations_Click);
    connect(m_mnuSettings->addAction(tr("&Tavrin (Network) Settings")), &QAction::triggered, this,
            &frmMain::mnuTavrinSettings_Click);
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("&Edit Commands")), &QAction::triggered, this,
            &frmMain::mnuEditCommands_Click);
    connect(m_mnuSettings->addAction(tr("&Hardware Card Settings")), &QAction::triggered, this,
            &frmMain::mnuHardwareSettings_Click);
    m_mnuSettings->addSeparator();
    m_mnuSplitSettingsPop = m_mnuSettings->addMenu(tr("&Split Settings"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    // These two entries call HelpMenu's functions directly, with this window only as the context
    // object of the connection.
    help->addAction(tr("&Contents"), this, &HelpMenu::ShowContents);
    help->addAction(tr("&Search For Help On..."), this, &HelpMenu::ShowSearch);
    help->addSeparator();
    connect(help->addAction(tr("Create &Brackwell Support File")), &QAction::triggered, this,
            &frmMain::mnuSupportFile_Click);
    help->addSeparator();
    connect(help->addAction(tr("&Update Information")), &QAction::triggered, this,
            &frmMain::mnuUpdateInfo_Click);
    help->addSeparator();
    HelpMenu::AddWebLinks(help);
    help->addSeparator();
    connect(help->addAction(tr("&About Tavrin Network...")), &QAction::triggered, this,
            &frmMain::mnuHelpAbout_Click);
}

QAction* frmMain::SettingsMenu() const {
    // The action that opens the Settings menu; m_mnuSettings must have been built by buildMenus
    // first.
    return m_mnuSettings->menuAction();
}

QList<QAction*> frmMain::SplitMenuEntries(bool settingsMenu) const {
    QList<QAction*> entries;
    // Picks the settings-menu or view-log list and skips null slots, so the result holds only
    // existing actions in stored order.
    for (QAction* action : settingsMenu ? m_mnuSplitSettings : m_mnuViewLogSplit) {
        if (action)
            entries.append(action);
    }
    return entries;
}
