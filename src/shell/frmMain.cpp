/*
 * Builds the network program's main window and registers it as gMainWindow for its lifetime. The
 * constructor connects the main tick to its timer, then makes the renderers before the widgets and
 * menus that take colours from them. Keys reach PreviewKey through the hot-key preview. The event
 * filter turns resizes of the watched strips into their layouts, and clicks on status-bar labels
 * into StatusPanelClicked.
 */
#include "frmMain.h"

#include "ColourValue.h"
#include "IGraphicsRenderServices.h"
#include "IGraphicsRenderer.h"
#include "INetworkMaster.h"
#include "ISplitDisplay.h"
#include "ProgramApplication.h"
#include "ShellGlobals.h"
#include "cGlobalHotKeys.h"
#include "cHardwareInputActions.h"
#include "cHotKeyPreview.h"
#include "cProgramRoot.h"
#include "cSplits.h"
#include "frmAudioBrowser.h"
#include "frmPad.h"
#include "frmSplash.h"
#include "uHoverButton.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QStatusBar>

frmMain* gMainWindow = nullptr;

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    gMainWindow = this;
    setWindowTitle(QStringLiteral("Tavrin Network"));
    m_tmrPeriodic.setInterval(cMainTick::kIntervalMs);
    connect(&m_tmrPeriodic, &QTimer::timeout, this, [this] { m_tick.Tick(); });
    // When the application is not a ProgramApplication, the tick is given no event source.
    if (const auto* application = qobject_cast<ProgramApplication*>(QCoreApplication::instance()))
        m_tick.SetEvents([application] {
            return cMainTick::Events{application->EventsDelivered(),
                                     ProgramApplication::DeliveringWithinAnother()};
        });
    connect(&m_timerScroll, &QTimer::timeout, this, [this] { scrollTimerTick(); });
    createRenderers();
    buildWidgets();
    buildMenus();
    m_hotKeyPreview = std::make_unique<cHotKeyPreview>(
        *this, [this](const QKeyEvent& key) { return PreviewKey(key); });
}

frmMain::~frmMain() {
    // Shut-down runs before the global is cleared, so its steps still find gMainWindow.
    Unload();
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void frmMain::SetServices(Services services) {
    m_services = std::move(services);
}

IPlayoutAudio* frmMain::itemStore() {
    // Null until the root wires the play-out services and after they are released, so callers must
    // test the result.
    return gPlayoutGeneral ? gPlayoutGeneral->Audio() : nullptr;
}

void frmMain::createRenderers() {
    m_renderServices = std::make_unique<IGraphicsRenderServices>();
    m_renderer = m_renderServices->DefaultRenderer();
    // A change of the default renderer's factors recolours the strips, except while the window
    // itself sets the scheme below.
    connect(m_renderer.get(), &IGraphicsRenderer::FactorsChanged, this, [this] {
        if (!m_ignoreFactorsChanged)
            colourStrips();
    });
    // The flag brackets the scheme change so that its FactorsChanged does not recolour the strips,
    // which buildWidgets makes only after this.
    m_ignoreFactorsChanged = true;
    m_renderer->SetColourScheme(11);
    m_ignoreFactorsChanged = false;
    m_redRenderer = m_renderServices->CreateRenderer();
    m_redRenderer->SetBaseColour(ColourValue::FromRgb(255, 0, 0));
    m_greenRenderer = m_renderServices->CreateRenderer();
    m_greenRenderer->SetBaseColour(ColourValue::FromRgb(0, 255, 0));
    m_yellowRenderer = m_renderServices->CreateRenderer();
    m_yellowRenderer->SetBaseColour(ColourValue::FromRgb(255, 255, 0));
}

void frmMain::colourStrips() {
    const QColor background = ColourValue::ToQColor(m_renderer->BackgroundColour());
    for (QWidget* strip : {m_picCartGroups, m_picClockSweep, m_picLogControls}) {
        // Strips and buttons not built yet are null and skipped.
        if (!strip)
            continue;
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, background);
        strip->setPalette(palette);
        // Without auto-fill, the palette's Window colour is not painted.
        strip->setAutoFillBackground(true);
    }
    for (uHoverButton* button :
         {m_cmdDumpGroups, m_cmdPlayBreak, m_cmdDumpBreak, m_cmdCueBreak, m_cmdPreviousBreak}) {
        if (button)
            button->SetBackColour(m_renderer->BackgroundColour());
    }
}

QMdiSubWindow* frmMain::SplitSubWindow(int splitNumber) const {
    // Numbers outside 1 to 4 give null. A split window that has been destroyed also gives null
    // through its QPointer.
    return splitNumber >= 1 && splitNumber <= 4 ? m_splitWindows[size_t(splitNumber - 1)].data()
                                                : nullptr;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == m_picCartGroups)
            layoutCartGroups();
        else if (watched == m_picClockSweep)
            layoutClockStrip();
        else if (watched == m_picLogScrollButtons)
            layoutScrollButtons();
        else if (watched == m_picPlayers)
            layoutPlayers();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Only labels placed directly in the status bar count, and each one's object name is its
        // panel key.
        if (auto* panel = qobject_cast<QLabel*>(watched); panel && panel->parent() == m_statusMain)
            StatusPanelClicked(panel->objectName());
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) {
    // Input lines that arrive before the input actions exist, or after they are gone, are dropped.
    if (m_inputActions)
        m_inputActions->ProcessHardware(CardNumber, LineNumber);
}
