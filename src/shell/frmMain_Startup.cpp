#include "frmMain.h"

#include "AudioPlayer_FN.h"
#include "HelpMenu.h"
#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "IGraphicsRenderer.h"
#include "IHardwareOutputs.h"
#include "ISplitDisplay.h"
#include "MainWindowLayout.h"
#include "MessageBox.h"
#include "NestedEvents.h"
#include "ProgramStartup.h"
#include "RegistryStore.h"
#include "ShellGlobals.h"
#include "StartTrace.h"
#include "TavrinNet3_FN.h"
#include "bwGeneral.h"
#include "cCommandProcessor.h"
#include "cDebugTrace.h"
#include "cHardware.h"
#include "cHardwareInputActions.h"
#include "cNetworkControl.h"
#include "cNetworkMasterStatus.h"
#include "cPlayers.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmHardwareManager3.h"
#include "frmNetworkMaster.h"
#include "frmPrintPreview.h"
#include "frmSplash.h"
#include "frmSplitDisplay.h"
#include "uHoverButton.h"
#include "uMiniPlayer.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <utility>

namespace {

constexpr int kHeartbeat = 1;

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text);
}

bool startupOption(const char* option) {
    return IGeneralUtility::StartupOptions().contains(QLatin1String(option));
}

QString splitCaption(int number, const cSplit& split) {
    return QStringLiteral("&") + QString::number(number) + QStringLiteral(" : ") +
           split.SplitName();
}

} // namespace

bool frmMain::ConfirmQuit() {
    return MessageBox::show(QStringLiteral("Are you sure you want to quit from ") +
                                TavrinNet3_FN::kProgramTitle + QStringLiteral("?"),
                            MessageBox::Buttons::YesNo, MessageBox::Icon::Question, QString(),
                            MessageBox::Answer::No) != MessageBox::Answer::No;
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Only the user's close asks; the program's own unload and the Exit entry (which asked
    // already) do not.
    if (m_loaded && !m_unloaded && !m_confirmedQuit && event->spontaneous()) {
        if (!ConfirmQuit()) {
            event->ignore();
            return;
        }
        m_confirmedQuit = true;
    }
    Unload();
    // An unload that waits for a nested loop to end closes the window itself.
    if (m_unloaded)
        event->accept();
    else
        event->ignore();
}

bool frmMain::Load() {
    bwGeneral::InitialiseDebugSettings();
    ProgramStartup::HoldErrorBoxes();
    cDebugTrace trace(QStringLiteral("frmMain.Load"));
    // The exit line closes the trace before the unload writes its own; the user learns why
    // before the program ends.
    const auto fail = [this, &trace](const QString& line, const ProgramStartup::Refusal& why) {
        trace.Exit(QStringLiteral("Exit : ") + line);
        unloadSplash();
        ProgramStartup::ReportHeldErrors(!ProgramStartup::IsHeadless());
        ProgramStartup::ReportRefusedStart(TavrinNet3_FN::kProductName, why,
                                           !ProgramStartup::IsHeadless());
        Unload();
        // After the unload, whose splits save their files: a refused start leaves nothing.
        StartTrace::TakeBack();
        return false;
    };
    if (ProgramStartup::ScreenTooNarrow()) {
        MessageBox::show(QStringLiteral("Tavrin Network will only run in 1024x768 screen "
                                        "resolution or higher."),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return fail(QStringLiteral("screen too narrow"),
                    {QStringLiteral("the screen is narrower than 1000 pixels"), true});
    }
    m_splash = std::make_unique<frmSplash>();
    m_splash->show();
    log(QStringLiteral("Creating Renderers"));
    if (!TavrinNet3_FN::InitialiseTavrinNetwork(nullptr, true, TavrinNet3_FN::kApplicationKey,
                                                QString()))
        return fail(QStringLiteral("InitialiseTavrinNetwork failed"),
                    TavrinNet3_FN::StartupRefusal());
    loadCartGroupPanels();
    if (const ProgramStartup::Refusal refused = createSplits(); !refused.reason.isEmpty())
        return fail(QStringLiteral("start-up failed"), refused);
    m_loaded = true;
    StartTrace::Keep();
    unloadSplash();
    // What the start-up could not do (a card it could not open), and saves stopped before this
    // run that the clear-up of its folders could not make whole.
    ProgramStartup::ReportHeldNotices(!ProgramStartup::IsHeadless());
    // Update information that changed since it was last shown opens once.
    HelpMenu::ShowUpdateInformationIfNewer(TavrinNet3_FN::kApplicationKey);
    return true;
}

ProgramStartup::Refusal frmMain::createSplits() {
    log(QStringLiteral("Creating Settings Classes"));
    m_root = std::make_unique<cProgramRoot>();
    std::unique_ptr<IAudioSettings> audioSettings;
    std::unique_ptr<IPlayoutGeneral> playoutGeneral;
    TavrinNet3_FN::TakePlayoutServices(audioSettings, playoutGeneral);
    cProgramRoot::Parts& parts = m_root->GetParts();
    parts.DialogOwner = this;
    parts.CartGroupPanels = this;
    parts.DialogBackgroundColour = [this] { return quint32(m_renderer->BackgroundColour()); };
    parts.ShowWebPage = [this](const QString& caption, const QString& url) {
        return ShowWebPage(caption, url);
    };
    m_root->AdoptPlayoutServices(std::move(audioSettings), std::move(playoutGeneral));
    m_splits = &m_root->Splits();
    connect(m_splits, &cSplits::RecordProblemChanged, this, &frmMain::UpdateLoggingCaption);
    bwGeneral::OnDebugLogRefusalChanged([window = QPointer<frmMain>(this)] {
        if (window)
            window->UpdateLoggingCaption();
    });
    wireMacros();
    m_tickTarget = std::make_unique<cMainTick::SplitsTarget>(*m_splits);
    m_tickTarget->OnCartGroupsChanged = [this] {
        UpdateCartGroupTabs();
        UpdateCartGroupDisplay();
    };
    m_tick.SetTarget(m_tickTarget.get());
    if (startupOption("/NOSETTINGS"))
        m_mnuSettings->menuAction()->setVisible(false);
    restorePlacement();

    splashAction(QStringLiteral("Loading Hardware Manager..."));
    loadHardware();
    splashAction(QStringLiteral("Loading Network Master..."));
    loadNetworkMaster();

    splashAction(QStringLiteral("Getting Tavrin Network Settings..."));
    if (!m_splits->Settings().ReadSettings(gProfileName) && !m_splits->Settings().DisplaySettings())
        return {ProgramStartup::CancelledSettingsReason(gProfileName,
                                                        m_splits->Settings().ReadRefusal())};

    log(QStringLiteral("Pre-Initialise Audio"));
    splashAction(QStringLiteral("Initialising Players..."));
    if (!m_root->StartAudio())
        return {QStringLiteral("the audio players could not be made")};
    if (auto* players = dynamic_cast<cPlayers*>(gPlayers.get()); players && gPlayoutGeneral)
        players->SetItemStore(gPlayoutGeneral->Audio());
    bindPlayers(true);
    showPlayers();
    applyMinimumSize();
    for (uHoverButton* button :
         {m_cmdCueBreak, m_cmdDumpBreak, m_cmdPlayBreak, m_cmdPreviousBreak, m_cmdDumpGroups})
        button->SetAlternativeStyle(true);
    colourStrips();
    show();
    if (!LoadSettings())
        return {QStringLiteral("the profile '") + gProfileName +
                QStringLiteral("' could not be loaded: ") + m_splits->LoadRefusal()};
    LayoutStrips();
    log(QStringLiteral("Pre-Display main window"));
    loadAudioBrowser();
    // After the break due now is cued, as the tick would otherwise cue one of its own.
    m_splits->WhenCartsAnswer([this] { m_tmrPeriodic.start(); });
    openLinksOncePainted();
    log(QStringLiteral("Main window shown"));
    return {};
}

// The links open once the start-up's work is done, so that no peer waits behind it: after the
// window's first painting, which the event loop does once the start-up has returned, or a while
// after the start where the window is not painted (not on screen).
void frmMain::openLinksOncePainted() {
    m_linksWaitForPaint = true;
    m_linksAtTheLatest.setSingleShot(true);
    m_linksAtTheLatest.setInterval(kLinksAtTheLatestMs);
    connect(&m_linksAtTheLatest, &QTimer::timeout, this, &frmMain::openLinks, Qt::UniqueConnection);
    m_linksAtTheLatest.start();
}

void frmMain::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    // The windows within are painted after this one, in the same turn.
    if (std::exchange(m_linksWaitForPaint, false))
        QMetaObject::invokeMethod(this, &frmMain::openLinks, Qt::QueuedConnection);
}

void frmMain::openLinks() {
    if (std::exchange(m_linksOpen, true) || !m_root)
        return;
    m_linksWaitForPaint = false;
    m_linksAtTheLatest.stop();
    if (frmNetworkMaster* master = m_root->NetworkMaster())
        master->OpenLinks();
    for (const QPointer<QMdiSubWindow>& window : m_splitWindows) {
        if (auto* display = window ? qobject_cast<frmSplitDisplay*>(window->widget()) : nullptr)
            display->OpenLinks();
    }
}

void frmMain::splashAction(const QString& action) {
    log(action);
    if (m_splash)
        m_splash->SetCurrentAction(action);
}

void frmMain::unloadSplash() {
    if (m_splash) {
        m_splash->Unload();
        m_splash.reset();
    }
}

void frmMain::loadHardware() {
    m_inputActions = std::make_unique<cHardwareInputActions>();
    cHardwareInputActions::Targets targets;
    targets.Splits = m_splits;
    targets.CartGroupPlay = [this](std::int16_t group, bool notifyNetwork, std::int32_t reference) {
        return m_splits && m_splits->CartGroupPlay(group, notifyNetwork, reference);
    };
    targets.RestartNetworkLinks = [this] {
        if (INetworkMasterWindow* master = networkMaster())
            master->LoadSettings();
    };
    targets.UpdateLoggingCaption = [this] { UpdateLoggingCaption(); };
    targets.PerformCommand = [](const QString& command, const QString& caller, bool silent) {
        if (gCommandProcessor)
            gCommandProcessor->PerformCommand(command, caller, silent);
    };
    targets.ProcessMacro = [](const QString& reference, const QString& macro, bool silent) {
        if (gCommandProcessor)
            gCommandProcessor->ProcessMacro(reference, macro, silent);
    };
    m_inputActions->SetTargets(targets);
    gHardwareCallback = this;
    if (m_services.NoHardware)
        return;
    m_root->StartHardware(gProfileName);
    if (m_root->Hardware() && m_root->Hardware()->ManagerWindow())
        m_inputActions->WatchPolls(&m_root->Hardware()->ManagerWindow()->Manager());
    if (IHardwareOutputs* lines = hardware())
        lines->SetHardwareItem(IHardwareOutputs::hwaMiscOutput, IHardwareOutputs::hwFlash,
                               kHeartbeat, IHardwareOutputs::kAnyData, IHardwareOutputs::kAnyData,
                               IHardwareOutputs::kAnyData, false);
}

void frmMain::loadNetworkMaster() {
    frmNetworkMaster& window = m_root->LoadNetworkMaster();
    window.HoldLinks();
    wireControlSource(window);
    connect(&window, &frmNetworkMaster::NetMasterCaptionChanged, this,
            &frmMain::UpdateNetMasterCaption);
    connect(&window, &frmNetworkMaster::CartGroupRangeDisplayRequested, this,
            [this](int newBase) { SetDisplayCartGroupRangeBase(newBase, false); });
    m_networkMasterStatus = std::make_unique<cNetworkMasterStatus>(window);
}

IHardwareOutputs* frmMain::hardware() const {
    return m_root ? m_root->GetParts().HardwareOutputs : nullptr;
}

INetworkMasterWindow* frmMain::networkMaster() const {
    return m_services.NetworkMaster ? m_services.NetworkMaster : m_networkMasterStatus.get();
}

void frmMain::showPlayers() {
    if (IGeneralUtility::DebugLevel() == 0 || startupOption("/NOPLAYERS") || !gPlayers) {
        m_picPlayers->hide();
        return;
    }
    m_picPlayers->show();
    for (int n = 1; n <= gPlayers->Count(); ++n) {
        if (n > m_ctlPlayer.size())
            m_ctlPlayer.append(new uMiniPlayer(m_picPlayers));
        m_ctlPlayer[n - 1]->SetPlayer(gPlayers.get(), n);
        m_ctlPlayer[n - 1]->show();
    }
    layoutPlayers();
}

void frmMain::applyMinimumSize() {
    setMinimumSize(MainWindowLayout::kMinimumWidthPixels, MainWindowLayout::kMinimumHeightPixels);
    if (windowState() == Qt::WindowNoState)
        resize(std::max(width(), MainWindowLayout::kMinimumWidthPixels),
               std::max(height(), MainWindowLayout::kMinimumHeightPixels));
}

bool frmMain::LoadSettings() {
    cDebugTrace trace(QStringLiteral("frmMain.LoadSettings"));
    m_tick.Reset();
    if (!m_splits || !m_splits->LoadProfile(gProfileName)) {
        trace.Exit(QStringLiteral("Finish frmMain.LoadSettings : profile refused"));
        return false;
    }
    cSettings& settings = m_splits->Settings();
    if (gPlayers)
        gPlayers->SetShowErrors(settings.AudioDisplayErrors());
    UpdateCartGroupTabs();
    UpdateLoggingCaption();
    if (settings.SourceLine() > 0)
        setHardware(settings.SourceLine(), IHardwareOutputs::hwOn);
    if (INetworkMasterWindow* master = networkMaster())
        master->LoadSettings();
    UpdateNetMasterCaption();

    loadSplitWindows();
    SetCartGroupsShown(settings.DisplayCartGroupsAtStartup());
    TileSplitWindows();
    // While a break plays the splits that hold a log keep it; a split without a day yet opens one
    // and waits on the playing break's time. The next cue follows the end of the break as usual.
    const bool running = m_splits->LogRunning();
    const SDDateTime playing = m_splits->GetCurrentBreakDate();
    // Settings confirmed while the network runs: the splits read their logs again and take up the
    // network's break as it stands now, where the dialogs left it, or the clock's when later.
    const std::optional<SDDateTime> resumeFrom = m_splits->ResumeFrom();
    for (int i = 1; i <= m_splits->NumberSplits(); ++i) {
        if (QMdiSubWindow* window = SplitSubWindow(i))
            window->show();
        cSplit& split = *m_splits->Split(i);
        const bool keep = split.KeepsPlayingBreak();
        split.UpdateSettings(!keep);
        if (running && !keep)
            split.BreakCueSD(playing, false, true, true);
    }
    // At a large catalogue the cue waits for the store's first read, and the window shows
    // meanwhile; the commands that come in between wait behind it, and a break that a split
    // cued of its own in between stands.
    if (!running)
        m_splits->WhenCartsAnswer([this, resumeFrom, cuedBefore = m_splits->GetCurrentBreakDate()] {
            if (!m_splits || m_splits->LogRunning() ||
                !(m_splits->GetCurrentBreakDate() == cuedBefore))
                return;
            // The clock moves the network on past breaks it let go by, never back.
            const SDDateTime now = IDateTimeUtility::NowSD();
            const bool clockIsAhead =
                !resumeFrom || now.Day > resumeFrom->Day ||
                (now.Day == resumeFrom->Day && now.Seconds > resumeFrom->Seconds);
            if (clockIsAhead)
                cueBreakDueNow();
            else
                m_splits->BreakCueSD(*resumeFrom, false, true, false, true, 0, false);
        });
    settings.NetworkControl().CheckHardwareNMBCD();
    UpdateCartGroupDisplay();
    UpdateAudioCaption();
    if (auto* players = dynamic_cast<cPlayers*>(gPlayers.get()))
        connect(players, &cPlayers::OutputFailed, this, &frmMain::UpdateAudioCaption,
                Qt::UniqueConnection);
    return true;
}

void frmMain::cueBreakDueNow() {
    const SDDateTime now = IDateTimeUtility::NowSD();
    if (m_splits->BreakCueSD(now, false, true, false, true, 0, false))
        return;
    // Today's log is read, but none of its breaks is still to come.
    if (m_splits->HoldsLogOfDay(now.Day))
        m_splits->BreakCueFirstOfDay(now.Day + 1, false);
}

void frmMain::loadSplitWindows() {
    const int count = m_splits->Settings().NumberSplits();
    for (int i = 1; i <= count; ++i) {
        cSplit* split = m_splits->Split(i);
        if (!split)
            continue;
        const auto slot = size_t(i - 1);
        if (!m_splitWindows[slot]) {
            SplitWindow window;
            if (m_services.MakeSplitWindow) {
                window = m_services.MakeSplitWindow(*split);
            } else {
                auto* display = new frmSplitDisplay(*m_splits, *this);
                if (!m_loaded)
                    display->HoldLinks();
                display->SetSplit(split);
                display->SetRemoteMacroRunner(&TavrinNet3_FN::RemoteMacroRunner());
                window = {display, display};
            }
            QMdiSubWindow* sub = m_mdiArea->addSubWindow(window.Widget);
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowTitle(splitCaption(i, *split).mid(1));
            m_splitWindows[slot] = sub;
            m_splitDisplays[slot] = window.Display;
            m_root->GetParts().SplitDisplays[slot] = window.Display;
            m_root->Wire();
        } else if (m_splitDisplays[slot]) {
            m_splitDisplays[slot]->UpdateLogDisplay(true);
        }
        setSplitMenuEntry(i, splitCaption(i, *split));
    }
    for (int i = 4; i >= count + 1; --i) {
        unloadSplitWindow(i);
        removeSplitMenuEntry(i);
    }
}

void frmMain::setSplitMenuEntry(int splitNumber, const QString& caption) {
    const auto slot = size_t(splitNumber - 1);
    if (!m_mnuViewLogSplit[slot]) {
        m_mnuViewLogSplit[slot] = m_mnuViewLog->addAction(caption);
        connect(m_mnuViewLogSplit[slot], &QAction::triggered, this,
                [this, splitNumber] { ViewLogSplit(splitNumber); });
        m_mnuSplitSettings[slot] = m_mnuSplitSettingsPop->addAction(caption);
        connect(m_mnuSplitSettings[slot], &QAction::triggered, this, [this, splitNumber] {
            cSplit* split = m_splits ? m_splits->Split(splitNumber) : nullptr;
            if (!split || !split->DisplaySettings())
                return;
            setSplitMenuEntry(splitNumber, splitCaption(splitNumber, *split));
            for (int i = 1; i <= m_splits->NumberSplits(); ++i) {
                if (i != splitNumber && m_splitDisplays[size_t(i - 1)])
                    m_splitDisplays[size_t(i - 1)]->UpdateLogDisplay(true);
            }
        });
    }
    if (QMdiSubWindow* window = SplitSubWindow(splitNumber))
        window->setWindowTitle(caption.mid(1));
    m_mnuViewLogSplit[slot]->setText(caption);
    m_mnuSplitSettings[slot]->setText(caption);
}

void frmMain::removeSplitMenuEntry(int splitNumber) {
    const auto slot = size_t(splitNumber - 1);
    delete m_mnuViewLogSplit[slot];
    delete m_mnuSplitSettings[slot];
    m_mnuViewLogSplit[slot] = nullptr;
    m_mnuSplitSettings[slot] = nullptr;
}

void frmMain::unloadSplitWindow(int splitNumber) {
    const auto slot = size_t(splitNumber - 1);
    if (m_root && m_root->GetParts().SplitDisplays[slot]) {
        m_root->GetParts().SplitDisplays[slot] = nullptr;
        m_root->Wire();
    }
    m_splitDisplays[slot] = nullptr;
    if (QMdiSubWindow* window = m_splitWindows[slot].data()) {
        if (auto* display = qobject_cast<frmSplitDisplay*>(window->widget()))
            display->Unload();
        m_mdiArea->removeSubWindow(window);
        delete window;
    }
    m_splitWindows[slot] = nullptr;
}

void frmMain::unloadSplitWindows() {
    for (int i = 1; i <= 4; ++i)
        unloadSplitWindow(i);
}

void frmMain::bindPlayers(bool bind) {
    for (const QMetaObject::Connection& connection : m_playerConnections)
        disconnect(connection);
    m_playerConnections.clear();
    if (!bind || !gPlayers)
        return;
    m_playerConnections.append(
        connect(gPlayers.get(), &IPlayers::PlayerEvent, this, &frmMain::PlayerEvent));
    m_playerConnections.append(connect(gPlayers.get(), &IPlayers::CheckPlayerKeyCommand, this,
                                       &frmMain::CheckPlayerKeyCommand, Qt::DirectConnection));
    m_playerConnections.append(
        connect(gPlayers.get(), &IPlayers::RecorderEvent, this, &frmMain::RecorderEvent));
}

void frmMain::setHardware(std::int32_t line, std::int32_t state) {
    if (IHardwareOutputs* lines = hardware())
        lines->SetHardware(line, state);
}

void frmMain::restorePlacement() {
    const RegistryStore& store = RegistryStore::user();
    const QString& key = TavrinNet3_FN::kApplicationKey;
    const int w = store.readInt(key, QStringLiteral("WindowWidth"), 0);
    const int h = store.readInt(key, QStringLiteral("WindowHeight"), 0);
    if (w > 0 && h > 0)
        setGeometry(store.readInt(key, QStringLiteral("WindowLeft"), 0),
                    store.readInt(key, QStringLiteral("WindowTop"), 0), w, h);
    if (store.readInt(key, QStringLiteral("WindowState"), 0) == 2)
        setWindowState(Qt::WindowMaximized);
}

void frmMain::savePlacement() const {
    RegistryStore& store = RegistryStore::user();
    const QString& key = TavrinNet3_FN::kApplicationKey;
    const QRect placement = normalGeometry().isValid() ? normalGeometry() : geometry();
    store.writeInt(key, QStringLiteral("WindowLeft"), placement.left());
    store.writeInt(key, QStringLiteral("WindowTop"), placement.top());
    store.writeInt(key, QStringLiteral("WindowWidth"), placement.width());
    store.writeInt(key, QStringLiteral("WindowHeight"), placement.height());
    store.writeInt(key, QStringLiteral("WindowState"), isMaximized() ? 2 : 0);
}

void frmMain::Unload() {
    if (m_unloaded)
        return;
    // Whoever asked (a signal, Exit, the close box), the end waits for nobody: no box waits for
    // an answer, and a window busy with work that refuses its close stops the work instead.
    if (!m_unattended)
        m_unattended.emplace();
    // The code under a nested loop goes on once it ends, with what it had: the unload waits.
    if (NestedEvents::Running()) {
        // But nothing more of a macro runs: a run whose box the end closes ends where it stands
        // as soon as its line returns.
        if (gCommandProcessor)
            gCommandProcessor->Close();
        NestedEvents::AfterUnwinding(this, [this] { Unload(); });
        return;
    }
    m_unloaded = true;
    unloadSplash();
    releaseAll();
    // The operator who asked for the end reads where the refused records went.
    ProgramStartup::SayWhatWasKeptAside(m_confirmedQuit && !ProgramStartup::IsHeadless());
    emit Unloaded();
}

void frmMain::releaseAll() {
    cDebugTrace trace(QStringLiteral("frmMain.Unload"));
    // The waits end first: nothing more of a waiting macro runs, and no macro starts on what
    // the unload lets go.
    if (gCommandProcessor)
        gCommandProcessor->Close();
    if (m_splits)
        m_splits->DropWorkWaitingForCarts();
    m_tmrPeriodic.stop();
    m_timerScroll.stop();
    unloadSplitWindows();
    if (m_splits) {
        m_splits->KillAllOutput(false, 0);
        if (m_splits->Settings().SourceLine() > 0)
            setHardware(m_splits->Settings().SourceLine(), IHardwareOutputs::hwOff);
        // A refused start leaves nothing, the placement of a window never used included.
        if (m_loaded)
            savePlacement();
    }
    m_tick.SetTarget(nullptr);
    m_tickTarget.reset();
    bindPlayers(false);
    for (uMiniPlayer* player : m_ctlPlayer)
        player->SetPlayer(nullptr, 0);
    if (gHardwareCallback == this)
        gHardwareCallback = nullptr;
    m_inputActions.reset();
    m_networkMasterStatus.reset();
    unloadCartWindows();
    // The root releases in order: the network links, the splits, the players, the hardware
    // manager, then the play-out services.
    m_splits = nullptr;
    m_root.reset();
    TavrinNet3_FN::TerminateTavrinNetwork();
    frmPrintPreview::UnloadLoaded();
    if (m_webBrowser)
        m_webBrowser->Unload();
}
