#pragma once

#include "cHardwareManager.h"

#include <QWidget>

#include <array>

class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTreeWidget;
class QTreeWidgetItem;

// The hardware manager window: always on top, kept minimised, hidden with an icon in the tray
// where the desktop has one and among the desktop's minimised windows where it has none;
// restored, it lists every line of the three cards with its usage and state, and a tick
// switches a line on or off by hand. It owns the manager that opens and polls the cards.
class frmHardwareManager3 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwipsPerPixel = 15;

    explicit frmHardwareManager3(QWidget* parent = nullptr);
    ~frmHardwareManager3() override;

    // What the load of the window does: the tray icon where there is a tray, minimised, the
    // cards opened and polled, tray clicks handled from then on.
    void Load();
    // Closes the cards and removes the tray icon; the program's own unload.
    void Unload();

    void LoadSettings(bool enableChecking);
    void Reload(bool enableChecking) { m_manager.Reload(enableChecking); }
    // Brings the list up to date; only while the window is shown and not minimised.
    void UpdateDisplay();
    void UpdateHardware(int doHardware) { m_manager.UpdateHardware(doHardware); }

    bool ViewEnabled() const { return m_viewEnabled; }
    void SetViewEnabled(bool value) { m_viewEnabled = value; }
    bool CheckingEnabled() const { return m_manager.CheckingEnabled(); }
    void SetCheckingEnabled(bool value) { m_manager.SetCheckingEnabled(value); }
    bool Silent() const { return m_manager.Silent(); }
    void SetSilent(bool value) { m_manager.SetSilent(value); }

    cHardwareManager& Manager() { return m_manager; }
    QTreeWidget& List() const { return *m_list; }
    // Shows the window in front, as a click on the tray icon or the menu's "&Restore" does.
    void Restore();
    // Hides to the tray; without one, minimises to the desktop's list of windows.
    void Minimise();
    bool HasTrayIcon() const { return m_tray != nullptr; }
    // A click on the tray icon: a left click or a double click restores the window, once it has
    // finished loading.
    void TrayActivated(int reason);

    // The texts of a card row's description and of a line's status.
    static QString CardDescription(const HWCard& card);
    static QString StatusText(const HWLine& line);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildList();
    void onItemChanged(QTreeWidgetItem* item, int column);
    void layoutControls();

    cHardwareManager m_manager;
    QTreeWidget* m_list = nullptr;
    QLabel* m_lblInput = nullptr;
    QLabel* m_lblOutput = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_trayMenu = nullptr;
    std::array<int, 4> m_firstLineItem{};
    bool m_viewEnabled = false;
    bool m_updating = false;
    bool m_unloading = false;
    bool m_wasMinimised = true;
};
