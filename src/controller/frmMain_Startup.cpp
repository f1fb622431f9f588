// Start-up, shut-down, settings and the hardware lines of the controller's main window.
#include "frmMain.h"

#include "Clock.h"
#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "HelpMenu.h"
#include "IGeneralUtility.h"
#include "MessageBox.h"
#include "NetQVTController3_FN.h"
#include "ProgramStartup.h"
#include "TwipsLayout.h"
#include "bwGeneral.h"
#include "cControllerQVTLink.h"
#include "cDebugTrace.h"
#include "cHardwareLines.h"
#include "cMonitorPort.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "frmHardwareManager3.h"
#include "frmHardwareSettings3.h"
#include "frmPrintPreview.h"
#include "frmSplash.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace controller {

using NetQVTController3_FN::gProfileName;
using NetQVTController3_FN::gSettings;

namespace {

constexpr int kWidthTwips = 9780;
constexpr int kHeightTwips = 6000;

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text);
}

} // namespace

// The order matters. Error boxes are held first, and the screen check runs before the splash.
// Hardware starts before the window is sized and shown, and the tick and m_loaded are set only
// after LoadSettings succeeds.
bool frmMain::Load() {
    bwGeneral::InitialiseDebugSettings();
    ProgramStartup::HoldErrorBoxes();
    cDebugTrace trace(QStringLiteral("frmMain.Load"));
    // The exit line closes the trace before the unload writes its own.
    const auto fail = [this, &trace](const QString& line, const QString& refusal = QString()) {
        trace.Exit(QStringLiteral("Exit frmMain.Load : ") + line);
        m_splash.reset();
        ProgramStartup::ReportHeldErrors(!ProgramStartup::IsHeadless());
        if (!refusal.isEmpty())
            ProgramStartup::ReportRefusedStart(NetQVTController3_FN::kProductName, {refusal},
                                               !ProgramStartup::IsHeadless());
        Unload();
        return false;
    };
    if (ProgramStartup::ScreenTooNarrow()) {
        MessageBox::show(NetQVTController3_FN::kProductName +
                             QStringLiteral(" will only run in 1024x768 screen resolution or "
                                            "higher."),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return fail(QStringLiteral("screen too narrow"));
    }
    m_splash = std::make_unique<frmSplash>();
    m_splash->show();
    QString refusal;
    if (!NetQVTController3_FN::InitialiseNetQVTController(
            nullptr, NetQVTController3_FN::kApplicationKey, QString(), &refusal))
        return fail(QStringLiteral("InitialiseNetQVTController failed"), refusal);
    gSettings->NetworkControl().SetMasterMode(nmSerial);
    if (IGeneralUtility::StartupOptions().contains(QLatin1String("/NOSETTINGS")))
        m_mnuSettings->menuAction()->setVisible(false);

    m_splash->SetCurrentAction(QStringLiteral("Loading Hardware Manager..."));
    startHardware();

    m_splash->SetCurrentAction(QStringLiteral("Getting Tavrin Network Settings..."));
    // Fixes the window at 9780 by 6000 twips, replacing build's starting size, and centres it on
    // the primary screen's free area.
    setFixedSize(TwipsLayout::Pixels(kWidthTwips), TwipsLayout::Pixels(kHeightTwips));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    if (!LoadSettings())
        return fail(QStringLiteral("LoadSettings failed"));
    m_tmrPeriodic.start();
    m_splash.reset();
    m_loaded = true;
    // What the start-up could not do (a card it could not open), and saves stopped before this
    // run that the clear-up of its folders could not make whole.
    ProgramStartup::ReportHeldNotices(!ProgramStartup::IsHeadless());
    // Update information that changed since it was last shown opens once.
    HelpMenu::ShowUpdateInformationIfNewer(NetQVTController3_FN::kApplicationKey);
    return true;
}

// System drivers are installed only when neither the DIO nor the joystick driver is present. The
// heartbeat starts last, after this window is registered as the hardware callback, so that
// ProcessHardware receives line changes.
void frmMain::startHardware() {
    if (!HardwareDrivers::Dio() && !HardwareDrivers::Joystick())
        HardwareDrivers::InstallSystemDrivers();
    // Errors of an unreadable table are not shown: the program goes on with what was read.
    Hardware3_FN::ReadHardwareSettings(Hardware3_FN::HardwareRegistryKey(gProfileName), true);
    m_hardwareLines = std::make_unique<cHardwareLines>();
    gSettings->NetworkControl().SetHardwareLineTable(m_hardwareLines.get());
    m_hardwareManager = std::make_unique<frmHardwareManager3>();
    m_hardwareManager->Load();
    m_bcdSelection.WatchPolls(&m_hardwareManager->Manager());
    gHardwareCallback = this;
    Hardware3_FN::StartHeartbeat();
}

// The flag makes repeat calls do nothing. This matters because close() raises closeEvent, which
// calls Unload again, and the failure path and the destructor call it too.
void frmMain::Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    releaseAll();
    ProgramStartup::SayWhatWasKeptAside(m_closedByOperator && !ProgramStartup::IsHeadless());
    close();
    emit Unloaded();
}

// The link and the tick stop first, so no reconnect or check runs during teardown. The BCD watch
// is dropped before the hardware manager it polls is unloaded and destroyed. The global callback
// is cleared only if it still points here.
void frmMain::releaseAll() {
    cDebugTrace trace(QStringLiteral("frmMain.Unload"));
    m_qvt->Disconnect();
    m_tmrPeriodic.stop();
    m_monitor->Close();
    m_bcdSelection.WatchPolls(nullptr);
    if (m_hardwareManager)
        m_hardwareManager->Unload();
    if (gHardwareCallback == this)
        gHardwareCallback = nullptr;
    m_hardwareManager.reset();
    if (gSettings)
        gSettings->NetworkControl().SetHardwareLineTable(nullptr);
    NetQVTController3_FN::TerminateNetQVTController();
    frmPrintPreview::UnloadLoaded();
    m_loaded = false;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Only window-system closes are spontaneous, so the close that Unload itself makes never sets
    // the flag. Once set, the flag stays set.
    m_closedByOperator = m_closedByOperator || event->spontaneous();
    Unload();
    event->accept();
}

// Runs at start-up and after the settings dialog is accepted. The link's backoff is reset so the
// new connection is tried at once.
bool frmMain::LoadSettings() {
    AddToHistory(Clock::now(), QStringLiteral("Loading Settings"));
    m_monitor->SetDebugLevel(IGeneralUtility::DebugLevel());
    layoutControls();
    if (!gSettings)
        return false;
    setWindowTitle(NetQVTController3_FN::kProductName + QStringLiteral(" - ") +
                   gSettings->StationName());
    m_monitor->SetNetworkControl(&gSettings->NetworkControl());
    m_monitor->Open();
    gSettings->NetworkControl().CheckHardwareNMBCD();
    m_qvt->ResetBackoff();
    ConnectToQVT();
    return true;
}

void frmMain::ShowProgramSettings() {
    AddToHistory(Clock::now(), QStringLiteral("Displaying Settings"));
    if (gSettings && gSettings->DisplaySettings(this))
        LoadSettings();
}

void frmMain::ShowHardwareSettings() {
    frmHardwareSettings3::Context context;
    context.ProfileName = gProfileName;
    context.Manager = m_hardwareManager.get();
    context.Controller = true;
    frmHardwareSettings3::ShowModal(context, this);
}

// Cards and lines are numbered from 1, and anything out of range is ignored. An empty master name
// clears the master and saves the choice as "none". An unknown name is logged and leaves the
// status untouched.
void frmMain::ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) {
    if (CardNumber < 1 || CardNumber > Hardware3_FN::kNumberCards || LineNumber < 1 ||
        LineNumber > HWCard::kMaxLines || !gSettings)
        return;
    const HWLine& line = Hardware3_FN::Card(CardNumber).Line(LineNumber);
    cNetworkControl& control = gSettings->NetworkControl();
    if (line.Action == hwaSelectMaster && line.State) {
        const QString name = line.StringData[1];
        if (name.isEmpty()) {
            control.SetMasterMode(nmNone);
            control.SetMasterAddress(QString());
            control.SaveMasterSelection(QStringLiteral("none"));
        } else if (!control.SetMasterByName(name)) {
            // A name that no preset holds is never taken as an address of its own.
            log(QStringLiteral("Hardware master selection refused: no preset named '") + name +
                QStringLiteral("'"));
            return;
        }
        UpdateStatusDisplay();
    } else if (line.Action == hwaSelectMasterBCD) {
        // BCD lines are handed on whatever their state; the callback set in the constructor
        // refreshes the status when the selection is taken.
        m_bcdSelection.Request();
    }
}

} // namespace controller
