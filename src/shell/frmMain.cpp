#include "frmMain.h"

#include "ColourValue.h"
#include "HelpMenu.h"
#include "IDateTimeUtility.h"
#include "IGraphicsRenderServices.h"
#include "IGraphicsRenderer.h"
#include "INetworkMaster.h"
#include "ISplitDisplay.h"
#include "MainWindowLayout.h"
#include "cGlobalHotKeys.h"
#include "cHardwareInputActions.h"
#include "cHotKeyPreview.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmAudioBrowser.h"
#include "frmPad.h"
#include "frmSplash.h"
#include "uCartGroupTabs.h"
#include "uClockStrip.h"
#include "uHoverButton.h"
#include "uMiniPlayer.h"
#include "uPanel3.h"

#include <algorithm>

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>

frmMain* gMainWindow = nullptr;

namespace {

using MainWindowLayout::toPixels;
using MainWindowLayout::toTwips;

constexpr int kDumpGroupsWidth = 2250;
constexpr int kDumpGroupsHeight = 750;
constexpr int kTabWidthPixels = 22;

QRect pixels(const QRect& twips) {
    return QRect(toPixels(twips.left()), toPixels(twips.top()), toPixels(twips.width()),
                 toPixels(twips.height()));
}

QFrame* separatorLine(QWidget* parent, QFrame::Shadow shadow) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(shadow);
    return line;
}

uHoverButton* transportButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new uHoverButton(parent);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPixmap arrowPicture(bool down) {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::NoPen);
    const QPolygon up{{11, 4}, {19, 16}, {3, 16}};
    const QPolygon dn{{11, 18}, {19, 6}, {3, 6}};
    painter.drawPolygon(down ? dn : up);
    return picture;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
    gMainWindow = this;
    setWindowTitle(QStringLiteral("Tavrin Network"));
    m_tmrPeriodic.setInterval(cMainTick::kIntervalMs);
    connect(&m_tmrPeriodic, &QTimer::timeout, this, [this] { m_tick.Tick(); });
    connect(&m_timerScroll, &QTimer::timeout, this, [this] { scrollTimerTick(); });
    createRenderers();
    buildWidgets();
    buildMenus();
    m_hotKeyPreview =
        std::make_unique<cHotKeyPreview>(*this, [this](int key, Qt::KeyboardModifiers modifiers) {
            return PreviewKey(key, modifiers);
        });
}

frmMain::~frmMain() {
    Unload();
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void frmMain::SetServices(Services services) {
    m_services = std::move(services);
}

void frmMain::createRenderers() {
    m_renderServices = std::make_unique<IGraphicsRenderServices>();
    m_renderer = m_renderServices->DefaultRenderer();
    connect(m_renderer.get(), &IGraphicsRenderer::FactorsChanged, this, [this] {
        if (!m_ignoreFactorsChanged)
            colourStrips();
    });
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

void frmMain::buildWidgets() {
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    buildCartGroupStrip();
    m_picCartGroups->setParent(central);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));

    m_picLogScrollButtons = new QWidget(central);
    m_picLogScrollButtons->setFixedWidth(toPixels(MainWindowLayout::kLogScrollWidth));
    m_cmdLogUp = new uPanel3(m_picLogScrollButtons);
    m_cmdLogUp->setObjectName(QStringLiteral("cmdLogUp"));
    m_cmdLogUp->SetPicture(arrowPicture(false));
    m_cmdLogDown = new uPanel3(m_picLogScrollButtons);
    m_cmdLogDown->setObjectName(QStringLiteral("cmdLogDown"));
    m_cmdLogDown->SetPicture(arrowPicture(true));
    for (const bool down : {false, true}) {
        uPanel3* button = ScrollButton(down);
        connect(button, &uPanel3::MouseDown, this,
                [this, down](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
                    scrollPressed(down);
                });
        connect(button, &uPanel3::Click, this, [this, down] { scrollClicked(down); });
        connect(button, &uPanel3::MouseUp, this,
                [this, down](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) {
                    scrollReleased(down);
                });
    }

    buildClockStrip();
    m_picClockSweep->setParent(central);
    buildPlayersStrip();
    m_picPlayers->setParent(central);

    grid->addWidget(m_picCartGroups, 0, 0);
    grid->addWidget(m_mdiArea, 0, 1);
    grid->addWidget(m_picLogScrollButtons, 0, 2);
    grid->addWidget(m_picClockSweep, 1, 0, 1, 3);
    grid->addWidget(m_picPlayers, 2, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    setCentralWidget(central);

    for (QWidget* strip : {m_picCartGroups, m_picLogScrollButtons, m_picClockSweep, m_picPlayers})
        strip->installEventFilter(this);
    colourStrips();
}

void frmMain::buildClockStrip() {
    m_picClockSweep = new QWidget(this);
    m_picClockSweep->setObjectName(QStringLiteral("picClockSweep"));
    m_picClockSweep->setFixedHeight(toPixels(MainWindowLayout::kClockStripHeight));
    m_ctlClockSweep = new uClockStrip(m_picClockSweep);
    connect(m_ctlClockSweep, &uClockStrip::Resize, this, [this] {
        layoutClockStrip();
        layoutLogControls();
    });

    m_cmdDumpGroups = transportButton(m_picClockSweep, QStringLiteral("cmdDumpGroups"),
                                      tr("Eject all Playing Groups"));
    // The caption has to fit beside the cart-group strip.
    QFont smaller = m_cmdDumpGroups->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.8);
    m_cmdDumpGroups->setFont(smaller);
    m_lineSepDark = separatorLine(m_picClockSweep, QFrame::Sunken);
    m_lineSepLight = separatorLine(m_picClockSweep, QFrame::Raised);
    m_picLogControls = new QWidget(m_picClockSweep);
    m_picLogControls->setObjectName(QStringLiteral("picLogControls"));
    auto* row = new QHBoxLayout(m_picLogControls);
    row->setContentsMargins(0, 0, 0, 0);
    m_cmdPlayBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdPlayBreak"), tr("Play Break"));
    m_cmdCueBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdCueBreak"), tr("Re-Cue Break"));
    m_cmdDumpBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdDumpBreak"), tr("Dump Current Break"));
    m_cmdPreviousBreak =
        transportButton(m_picLogControls, QStringLiteral("cmdPreviousBreak"), tr("Previous Break"));
    for (uHoverButton* button : {m_cmdPlayBreak, m_cmdCueBreak, m_cmdDumpBreak, m_cmdPreviousBreak})
        row->addWidget(button);
    connect(m_cmdPlayBreak, &uHoverButton::Click, this, &frmMain::cmdPlayBreak_Click);
    connect(m_cmdCueBreak, &uHoverButton::Click, this, &frmMain::cmdCueBreak_Click);
    connect(m_cmdDumpBreak, &uHoverButton::Click, this, &frmMain::cmdDumpBreak_Click);
    connect(m_cmdPreviousBreak, &uHoverButton::Click, this, &frmMain::cmdPreviousBreak_Click);
    connect(m_cmdDumpGroups, &uHoverButton::Click, this, &frmMain::cmdDumpGroups_Click);

    m_statusMain = new QStatusBar(m_picClockSweep);
    m_statusMain->setSizeGripEnabled(false);
    for (const char* key : {"netmaster", "netslaves", "logging", "audio"}) {
        auto* panel = new QLabel(m_statusMain);
        panel->setObjectName(QLatin1String(key));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setMinimumWidth(QLatin1String(key) == QLatin1String("netmaster") ? 260 : 150);
        panel->installEventFilter(this);
        m_statusMain->addWidget(panel, QLatin1String(key) == QLatin1String("audio") ? 1 : 0);
    }
    m_pnlMasterStatus = new QLabel(m_picClockSweep);
    m_pnlMasterStatus->setObjectName(QStringLiteral("pnlMasterStatus"));
    m_pnlMasterStatus->setAutoFillBackground(true);
    m_pnlMasterStatus->setFrameShape(QFrame::Panel);
    m_pnlMasterStatus->setFrameShadow(QFrame::Raised);
    m_masterColour = ColourValue::kButtonFace;
    m_pnlMasterStatus->setText(QStringLiteral(" Master: (Not Configured)"));
}

void frmMain::buildPlayersStrip() {
    m_picPlayers = new QWidget(this);
    m_picPlayers->setObjectName(QStringLiteral("picPlayers"));
    m_picPlayers->setFixedHeight(toPixels(MainWindowLayout::kPlayersHeight));
    m_ctlPlayer.append(new uMiniPlayer(m_picPlayers));
}

void frmMain::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    connect(file->addAction(tr("&Jump To Date/Time")), &QAction::triggered, this,
            &frmMain::mnuJump_Click);
    file->addSeparator();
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
    connect(view->addAction(tr("Update Future Log Warning")), &QAction::triggered, this, [this] {
        if (m_splits)
            m_splits->CheckForFutureLogFiles();
    });
    view->addSeparator();
    m_mnuDisplayCartGroups = view->addAction(tr("Display Cart &Groups"));
    m_mnuDisplayCartGroups->setCheckable(true);
    m_mnuDisplayCartGroups->setChecked(true);
    connect(m_mnuDisplayCartGroups, &QAction::triggered, this,
            [this](bool checked) { SetCartGroupsShown(checked); });
    view->addSeparator();
    connect(view->addAction(tr("View Network &Master Status")), &QAction::triggered, this, [this] {
        if (INetworkMasterWindow* master = networkMaster())
            master->ShowWindow();
    });

    m_mnuSettings = menuBar()->addMenu(tr("Settin&gs"));
    m_mnuSettings->setObjectName(QStringLiteral("mnuSettings"));
    connect(m_mnuSettings->addAction(tr("&Audio Settings")), &QAction::triggered, this,
            &frmMain::mnuAudioSettings_Click);
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("Solvane &Settings (Global)")), &QAction::triggered, this,
            &frmMain::mnuGlobalSolvaneSettings_Click);
    connect(m_mnuSettings->addAction(tr("&Cart Groups")), &QAction::triggered, this,
            &frmMain::mnuCartGroupSettings_Click);
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("Tavrin &File Locations")), &QAction::triggered, this,
            &frmMain::mnuTavrinFileLocations_Click);
    connect(m_mnuSettings->addAction(tr("&Tavrin (Network) Settings")), &QAction::triggered, this,
            [this] {
                if (m_splits && m_splits->Settings().DisplaySettings())
                    LoadSettings();
            });
    m_mnuSettings->addSeparator();
    connect(m_mnuSettings->addAction(tr("&Edit Commands")), &QAction::triggered, this,
            &frmMain::mnuEditCommands_Click);
    connect(m_mnuSettings->addAction(tr("&Hardware Card Settings")), &QAction::triggered, this,
            &frmMain::mnuHardwareSettings_Click);
    m_mnuSettings->addSeparator();
    m_mnuSplitSettingsPop = m_mnuSettings->addMenu(tr("&Split Settings"));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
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
    return m_mnuSettings->menuAction();
}

void frmMain::colourStrips() {
    const QColor background = ColourValue::ToQColor(m_renderer->BackgroundColour());
    for (QWidget* strip : {m_picCartGroups, m_picClockSweep, m_picLogControls}) {
        if (!strip)
            continue;
        QPalette palette = strip->palette();
        palette.setColor(QPalette::Window, background);
        strip->setPalette(palette);
        strip->setAutoFillBackground(true);
    }
    for (uHoverButton* button :
         {m_cmdDumpGroups, m_cmdPlayBreak, m_cmdDumpBreak, m_cmdCueBreak, m_cmdPreviousBreak}) {
        if (button)
            button->SetBackColour(m_renderer->BackgroundColour());
    }
}

bool frmMain::CartGroupsShown() const {
    return m_mnuDisplayCartGroups->isChecked();
}

void frmMain::SetCartGroupsShown(bool shown) {
    m_mnuDisplayCartGroups->setChecked(shown);
    m_picCartGroups->setVisible(shown);
    // The window area takes the freed or lost room now, before the split windows are tiled in it.
    centralWidget()->layout()->activate();
    layoutLogControls();
    TileSplitWindows();
}

bool frmMain::PlayersStripShown() const {
    return !m_picPlayers->isHidden();
}

int frmMain::MiniPlayerCount() const {
    return int(m_ctlPlayer.size());
}

uHoverButton* frmMain::TransportButton(const QString& name) const {
    return findChild<uHoverButton*>(name);
}

// Layout

void frmMain::LayoutStrips() {
    layoutCartGroups();
    layoutClockStrip();
    layoutLogControls();
    layoutScrollButtons();
    layoutPlayers();
    TileSplitWindows();
}

void frmMain::layoutCartGroups() {
    if (isMinimized() || !m_pnlCartGroup[kCartGroupPanels - 1])
        return;
    const int tabHeight = toTwips(kTabWidthPixels);
    const MainWindowLayout::CartGroupStrip strip = MainWindowLayout::CartGroups(
        toTwips(m_picCartGroups->width()), toTwips(m_picCartGroups->height()), tabHeight);
    m_tbsCartGroups->setGeometry(pixels(strip.tabs));
    m_cartGroupTabs->setGeometry(m_tbsCartGroups->width() - kTabWidthPixels, 0, kTabWidthPixels,
                                 m_tbsCartGroups->height());
    m_picCartGroupRanges->setGeometry(pixels(strip.rangeArea));
    for (int l = 0; l < kCartGroupPanels; ++l) {
        m_pnlCartGroup[size_t(l)]->setGeometry(pixels(strip.groups[l]));
        const QRect label = strip.lengths[l].translated(-strip.groups[l].topLeft());
        m_pnlCartGroupLength[size_t(l)]->setGeometry(pixels(label));
        m_pnlCartGroupRange[size_t(l)]->setGeometry(pixels(strip.ranges[l]));
    }
}

void frmMain::layoutClockStrip() {
    if (isMinimized())
        return;
    QWidget* master = m_statusMain->findChild<QLabel*>(QStringLiteral("netmaster"));
    const MainWindowLayout::ClockStrip strip = MainWindowLayout::ClockSweep(
        toTwips(m_picClockSweep->width()), toTwips(m_picClockSweep->height()),
        m_ctlClockSweep->ClockWidth(), toTwips(master ? master->x() : 0),
        toTwips(master ? master->width() : 0));
    m_ctlClockSweep->setGeometry(pixels(strip.clock));
    m_statusMain->setGeometry(pixels(strip.statusBar));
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
    const int width = std::max(0, m_statusMain->geometry().right() - left);
    m_picLogControls->setGeometry(left, toPixels(60), width, height);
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
    for (qsizetype i = 0; i < m_ctlPlayer.size() && i < places.size(); ++i)
        m_ctlPlayer[i]->setGeometry(pixels(places[i]));
}

void frmMain::TileSplitWindows() {
    if (!m_splits || m_splits->Settings().NumberSplits() < 1)
        return;
    const int count = m_splits->Settings().NumberSplits();
    const QList<QRect> places = MainWindowLayout::TileSplitWindows(
        count, toTwips(m_mdiArea->viewport()->width()), toTwips(m_mdiArea->viewport()->height()));
    for (int i = 1; i <= count && i <= places.size(); ++i) {
        if (QMdiSubWindow* window = SplitSubWindow(i))
            window->setGeometry(pixels(places[i - 1]));
    }
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutStrips();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Restoring a minimised window lays out what was skipped meanwhile.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        LayoutStrips();
}

QMdiSubWindow* frmMain::SplitSubWindow(int splitNumber) const {
    return splitNumber >= 1 && splitNumber <= 4 ? m_splitWindows[size_t(splitNumber - 1)].data()
                                                : nullptr;
}

QList<QAction*> frmMain::SplitMenuEntries(bool settingsMenu) const {
    QList<QAction*> entries;
    for (QAction* action : settingsMenu ? m_mnuSplitSettings : m_mnuViewLogSplit) {
        if (action)
            entries.append(action);
    }
    return entries;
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
        if (auto* panel = qobject_cast<QLabel*>(watched); panel && panel->parent() == m_statusMain)
            StatusPanelClicked(panel->objectName());
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::ViewLogSplit(int splitNumber) {
    cSplit* split = m_splits ? m_splits->Split(splitNumber) : nullptr;
    if (!split)
        return;
    if (!m_adLogViewer)
        m_adLogViewer =
            new frmAdLogViewer(ColourValue::ToQColor(m_renderer->BackgroundColour()), this);
    m_adLogViewer->DisplayLog(split, IDateTimeUtility::NowSD().Day + 1, 0.0f);
    m_adLogViewer->show();
    m_adLogViewer->raise();
    m_adLogViewer->activateWindow();
}

void frmMain::ProcessHardware(std::int16_t CardNumber, std::int16_t LineNumber) {
    if (m_inputActions)
        m_inputActions->ProcessHardware(CardNumber, LineNumber);
}
