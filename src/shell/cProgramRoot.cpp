/*
 * Owns the program's top-level parts: the splits, cart pad, command processor, play-out services,
 * hardware and network master. It connects them through the process-wide globals, the splits'
 * links and engine, and the settings' dialog services. Each call that adds a part ends in Wire,
 * which rebuilds every connection from the current members and m_parts, so wiring repeats safely
 * as parts arrive. Teardown goes the other way, clearing globals as their parts go, and UnsetSeams
 * names any connection not yet in place.
 */
#include "cProgramRoot.h"

#include "AudioManipulation_FN.h"
#include "AudioPlayer_FN.h"
#include "IAudioSettings.h"
#include "IPlayers.h"
#include "IPlayoutGeneral.h"
#include "ShellGlobals.h"
#include "TavrinNet3_FN.h"
#include "cCartPad.h"
#include "cCommandProcessor.h"
#include "cHardware.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplitSettingsDialog.h"
#include "frmNetworkMaster.h"

#include <QWidget>

// The dialog gets a lambda rather than the owner itself, so it reads m_parts.DialogOwner at each
// call and sees an owner set after construction. Wire runs here before any play-out services,
// hardware or network master exist, and passes those on as null.
cProgramRoot::cProgramRoot()
    : m_splits(std::make_unique<cSplits>()), m_pad(std::make_unique<cCartPad>()),
      m_commandProcessor(std::make_unique<cCommandProcessor>()) {
    frmSplitSettings::Services dialogServices;
    dialogServices.DeviceName = AudioManipulation_FN::GetWaveOutDeviceName;
    m_splitSettingsDialog = std::make_unique<cSplitSettingsDialog>(
        *m_splits, dialogServices, [this] { return m_parts.DialogOwner; });
    m_parts.SplitSettingsDialog = m_splitSettingsDialog.get();
    Wire();
}

cProgramRoot::~cProgramRoot() {
    // Macros stop first: nothing they start reaches a part that is going.
    gCommandProcessor = nullptr;
    m_commandProcessor.reset();
    m_pad.reset();
    // unwire needs m_splits still alive, since it rewrites the splits' links and dialog services.
    unwire();
    // The links close before the splits go, and nothing the splits still send reaches them.
    if (m_networkMaster) {
        // Cleared in m_parts as well as in the links, so no later wiring hands the freed window
        // back to the splits.
        m_parts.NetworkMaster = nullptr;
        cSplits::Links links = m_splits->GetLinks();
        links.NetworkMaster = nullptr;
        m_splits->SetLinks(links);
        m_networkMaster.reset();
    }
    // The check lambda holds a reference to the splits' settings, so it is emptied before the
    // splits are freed.
    if (m_audioSettings)
        m_audioSettings->SetPlayerCountCheck({});
    m_splits.reset();
    gSplits = nullptr;
    // m_splits is null by now, so StopAudio terminates the audio without re-wiring.
    StopAudio();
    gHardwareLines = nullptr;
    m_hardware.reset();
    gPlayoutGeneral = nullptr;
    gAudioSettings = nullptr;
    m_playoutGeneral.reset();
    m_audioSettings.reset();
}

// Takes ownership of both services and re-wires, so the globals, the splits and the players see
// them.
void cProgramRoot::AdoptPlayoutServices(std::unique_ptr<IAudioSettings> audioSettings,
                                        std::unique_ptr<IPlayoutGeneral> playoutGeneral) {
    m_audioSettings = std::move(audioSettings);
    m_playoutGeneral = std::move(playoutGeneral);
    Wire();
}

// Wire runs whether or not initialisation succeeded, picking up whatever gPlayers now holds.
bool cProgramRoot::StartAudio() {
    const bool started = AudioPlayer_FN::InitialiseAudio();
    Wire();
    return started;
}

// Re-wires only while the splits exist, since Wire dereferences m_splits; from the destructor it
// does not.
void cProgramRoot::StopAudio() {
    AudioPlayer_FN::TerminateAudio();
    if (m_splits)
        Wire();
}

frmNetworkMaster& cProgramRoot::LoadNetworkMaster() {
    if (!m_networkMaster) {
        m_networkMaster = std::make_unique<frmNetworkMaster>(m_splits.get());
        m_parts.NetworkMaster = m_networkMaster.get();
        Wire();
    }
    return *m_networkMaster;
}

// Start may run again on an existing hardware object; both hardware pointers in m_parts point at
// its Lines().
void cProgramRoot::StartHardware(const QString& profileName) {
    if (!m_hardware)
        m_hardware = std::make_unique<cHardware>();
    m_hardware->Start(profileName);
    m_parts.HardwareOutputs = &m_hardware->Lines();
    m_parts.HardwareLines = &m_hardware->Lines();
    Wire();
}

IPlayers* cProgramRoot::Players() const {
    return gPlayers.get();
}

// Requires m_splits to be non-null. Any part not yet present is passed on as null, and a later
// call fills it in.
void cProgramRoot::Wire() {
    // Start-up order: the play-out services, the splits, the hardware, the network master,
    // the players, then the split windows.
    gAudioSettings = m_audioSettings.get();
    gPlayoutGeneral = m_playoutGeneral.get();
    gSplits = m_splits.get();
    gHardwareLines = m_parts.HardwareLines;
    // The settings check the players against the splits, and so does the audio settings dialog.
    m_splits->Settings().SetAudioSettings(m_audioSettings.get());
    if (m_audioSettings) {
        m_audioSettings->SetPlayerCountCheck([&settings = m_splits->Settings()](int players) {
            return settings.PlayerCountRefusal(players);
        });
    }
    m_splits->Settings().NetworkControl().SetHardwareLineTable(m_parts.HardwareLines);
    wireSettingsDialogs();

    // The links are built fresh from m_parts each time, so a part cleared in m_parts is cleared in
    // the splits too.
    cSplits::Links links;
    links.PlayoutGeneral = m_playoutGeneral.get();
    links.Hardware = m_parts.HardwareOutputs;
    links.NetworkMaster = m_parts.NetworkMaster;
    links.SplitDisplays = m_parts.SplitDisplays;
    links.SplitSettingsDialog = m_parts.SplitSettingsDialog;
    links.CartGroupPanels = m_parts.CartGroupPanels;
    m_splits->SetLinks(links);

    IPlayers* const players = Players();
    if (players && players->AudioSettings() != m_audioSettings.get())
        players->SetAudioSettings(m_audioSettings.get());
    const cSplits::AudioEngine& engine = m_splits->Engine();
    IPlayoutAudio* const store = m_playoutGeneral ? m_playoutGeneral->Audio() : nullptr;
    // Setting the engine again would reconnect the player events for nothing.
    if (engine.Players != players || engine.AudioSettings != m_audioSettings.get() ||
        engine.PlayoutAudio != store)
        m_splits->SetEngine({players, m_audioSettings.get(), store});
    wireCommandProcessor();
}

// Skipped once the destructor has reset the command processor. The pad takes the players and audio
// store that the splits' engine holds, so this runs after SetEngine.
void cProgramRoot::wireCommandProcessor() {
    if (!m_commandProcessor)
        return;
    const cSplits::AudioEngine& engine = m_splits->Engine();
    m_pad->SetEngine(engine.Players, engine.PlayoutAudio);
    cCommandProcessor::Services services;
    services.Splits = m_splits.get();
    services.HardwareLines = m_parts.HardwareLines;
    services.Pad = m_pad.get();
    // Reads the global at each call, so a profile folder changed later is seen.
    services.ProfileFolder = [] { return gProfileFolder; };
    services.ShowWebPage = m_parts.ShowWebPage;
    m_commandProcessor->SetServices(services);
    gCommandProcessor = m_commandProcessor.get();
}

void cProgramRoot::wireSettingsDialogs() {
    cSettings::DialogServices services;
    // Before the players exist the dialog counts the audio settings' players instead.
    services.PlayerCount = [this] {
        const IPlayers* const players = Players();
        // -1 stands for no players.
        return players ? int(players->Count()) : -1;
    };
    // Taken as a value here, so a later change of play-out services needs another call.
    services.PlayoutAudio = m_playoutGeneral ? m_playoutGeneral->Audio() : nullptr;
    services.BackgroundColour = m_parts.DialogBackgroundColour;
    services.Parent = m_parts.DialogOwner;
    m_splits->Settings().SetDialogServices(std::move(services));
}

// The windows and the dialog go before the splits, so nothing reaches them while the splits
// shut down.
void cProgramRoot::unwire() {
    // m_parts is cleared first so that the wireSettingsDialogs call below hands a null owner and
    // colour to the settings.
    m_parts.SplitDisplays.fill(nullptr);
    m_parts.SplitSettingsDialog = nullptr;
    m_parts.CartGroupPanels = nullptr;
    m_parts.DialogOwner = nullptr;
    m_parts.DialogBackgroundColour = nullptr;
    // Only the window-facing links are nulled; the play-out, hardware and network master links
    // stay as they are.
    if (m_splits) {
        wireSettingsDialogs();
        cSplits::Links links = m_splits->GetLinks();
        links.SplitDisplays.fill(nullptr);
        links.SplitSettingsDialog = nullptr;
        links.CartGroupPanels = nullptr;
        m_splits->SetLinks(links);
    }
}

// Names each connection that is missing or points at something other than the part this root owns;
// an empty list means all are in place. Needs m_splits and the command processor alive.
QStringList cProgramRoot::UnsetSeams() const {
    QStringList unset;
    const auto check = [&unset](bool set, const char* name) {
        if (!set)
            unset.append(QString::fromLatin1(name));
    };
    const cSplits::Links& links = m_splits->GetLinks();
    const cSplits::AudioEngine& engine = m_splits->Engine();
    IPlayers* const players = Players();

    check(m_audioSettings && gAudioSettings == m_audioSettings.get(), "gAudioSettings");
    check(m_playoutGeneral && gPlayoutGeneral == m_playoutGeneral.get(), "gPlayoutGeneral");
    check(gSplits == m_splits.get(), "gSplits");
    check(m_parts.HardwareLines && gHardwareLines == m_parts.HardwareLines, "gHardwareLines");
    check(m_parts.HardwareLines &&
              m_splits->Settings().NetworkControl().HardwareLineTable() == m_parts.HardwareLines,
          "network control: hardware lines");
    check(players != nullptr, "gPlayers");
    check(players && players->AudioSettings() == m_audioSettings.get(), "players: audio settings");
    check(players && engine.Players == players, "splits: players");
    check(m_audioSettings && engine.AudioSettings == m_audioSettings.get(),
          "splits: audio settings");
    check(m_playoutGeneral && engine.PlayoutAudio &&
              engine.PlayoutAudio == m_playoutGeneral->Audio(),
          "splits: play-out audio");
    check(m_playoutGeneral && links.PlayoutGeneral == m_playoutGeneral.get(),
          "splits: play-out general");
    check(m_parts.HardwareOutputs && links.Hardware == m_parts.HardwareOutputs, "splits: hardware");
    check(m_parts.NetworkMaster && links.NetworkMaster == m_parts.NetworkMaster,
          "splits: network master");
    // Only windows of splits that exist are reported; slots beyond NumberSplits may stay empty.
    for (int i = 0; i < cSplits::kMaxSplits; ++i) {
        const bool set = m_parts.SplitDisplays[static_cast<size_t>(i)] &&
                         links.SplitDisplays[static_cast<size_t>(i)] ==
                             m_parts.SplitDisplays[static_cast<size_t>(i)];
        if (!set && i < m_splits->NumberSplits())
            unset.append(QStringLiteral("splits: window of split %1").arg(i + 1));
    }
    check(m_parts.SplitSettingsDialog && links.SplitSettingsDialog == m_parts.SplitSettingsDialog,
          "splits: split settings dialog");
    check(m_parts.CartGroupPanels && links.CartGroupPanels == m_parts.CartGroupPanels,
          "splits: cart-group panels");
    const cSettings::DialogServices& dialogs = m_splits->Settings().GetDialogServices();
    check(dialogs.PlayerCount && dialogs.PlayerCount() == (players ? players->Count() : -1),
          "settings dialog: player count");
    check(m_playoutGeneral && dialogs.PlayoutAudio &&
              dialogs.PlayoutAudio == m_playoutGeneral->Audio(),
          "settings dialog: play-out audio");
    check(m_parts.DialogOwner && dialogs.Parent == m_parts.DialogOwner, "settings dialog: owner");
    // Only the presence of a colour is checked, not that it matches m_parts.
    check(m_parts.DialogBackgroundColour && dialogs.BackgroundColour, "settings dialog: colour");
    const cCommandProcessor::Services& macros = m_commandProcessor->GetServices();
    check(gCommandProcessor == m_commandProcessor.get() && macros.Splits == m_splits.get(),
          "gCommandProcessor");
    check(m_parts.HardwareLines && macros.HardwareLines == m_parts.HardwareLines,
          "command processor: hardware lines");
    check(m_parts.ShowWebPage && macros.ShowWebPage, "command processor: web page");
    return unset;
}
