#pragma once

#include "ClientLinkCaption.h"
#include "IHardware3Callback.h"
#include "cSettledBCDSelection.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class frmHardwareManager3;
class cHardwareLines;
class uHoverButton;
class frmSplash;

namespace controller {

class cControllerQVTLink;
class cMonitorPort;

// The controller's main window: the current and next items of the control source, a history
// of what the controller did and the control source in the status strip. It holds the QVT
// link, the monitor port and the 100 ms tick, and takes the hardware lines' changes.
class frmMain : public QMainWindow, public IHardware3Callback {
    Q_OBJECT
public:
    static constexpr int kMaxHistory = 500;
    static constexpr int kCheckIntervalMs = 1000;
    static constexpr int kTickMs = 100;

    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The whole start-up; false when the program must end.
    bool Load();
    // The shut-down; the window closes.
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    bool LoadSettings();
    void ConnectToQVT();
    bool SendSlaveStatusToRCS(std::int32_t destReference);
    void AddToHistory(const QDateTime& eventDate, const QString& eventString);
    void UpdateCurrentInfoDisplay();
    bool SendCurrentInfoToQVT();
    // The settings menu item and button.
    void ShowProgramSettings();
    // Settings > Hardware Card Settings.
    void ShowHardwareSettings();

    // One run of the 100 ms tick.
    void Tick();

    void ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) override;

    // The status strip's text for a location that fits fittedLength characters.
    static QString ShortenedLocation(const QString& location, int fittedLength);

    QTreeWidget* History() const { return m_lvwHistory; }
    QTreeWidget* CurrentInfo() const { return m_lvwCurrentInfo; }
    QString StatusText() const;
    // What the lamp beside the status strip shows of the QVT link.
    ClientLinkCaption::Caption QVTLinkCaption() const;
    QMenu* SettingsMenu() const { return m_mnuSettings; }
    uHoverButton* SettingsButton() const { return m_cmdSettings; }
    cControllerQVTLink& QVTLink() const { return *m_qvt; }
    cMonitorPort& MonitorPort() const { return *m_monitor; }
    bool TickRunning() const { return m_tmrPeriodic.isActive(); }

signals:
    void Unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildMenus();
    void createColumns();
    void layoutControls();
    void UpdateStatusDisplay();
    void showLinkLamp();
    void startHardware();
    // Unload's work, between its start and finish lines.
    void releaseAll();

    bool m_loaded = false;
    bool m_unloaded = false;
    // The operator closed the window: the end's last box is for somebody.
    bool m_closedByOperator = false;
    QTabWidget* m_tbsImporter = nullptr;
    QFrame* m_picStatus = nullptr;
    QLabel* m_lblCurrentStatusDesc = nullptr;
    QLabel* m_lblCurrentStatus = nullptr;
    QLabel* m_picLogo = nullptr;
    QLabel* m_picStatusLED = nullptr;
    uHoverButton* m_cmdSettings = nullptr;
    QTreeWidget* m_lvwCurrentInfo = nullptr;
    QTreeWidget* m_lvwHistory = nullptr;
    QLabel* m_lblCurrentInfoDesc = nullptr;
    QLabel* m_lblHistoryDesc = nullptr;
    QLabel* m_clientPlace = nullptr; // where the QVT link control sat
    QMenu* m_mnuSettings = nullptr;
    std::unique_ptr<cControllerQVTLink> m_qvt;
    std::unique_ptr<cMonitorPort> m_monitor;
    QTimer m_tmrPeriodic;
    // Monotonic, so that setting the wall clock back never stops the checks; -1 before the
    // first check, so that the first tick checks at once.
    qint64 m_lastCheckMs = -1;
    std::unique_ptr<cHardwareLines> m_hardwareLines;
    std::unique_ptr<frmHardwareManager3> m_hardwareManager;
    cSettledBCDSelection m_bcdSelection;
    std::unique_ptr<frmSplash> m_splash;
};

} // namespace controller
