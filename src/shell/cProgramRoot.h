#pragma once

#include "cSplits.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class IAudioSettings;
class IHardwareLineTable;
class IHardwareOutputs;
class INetworkMaster;
class IPlayers;
class IPlayoutGeneral;
class ISplitDisplay;
class ISplitSettingsDialog;
class cCartPad;
class cCommandProcessor;
class cHardware;
class cSettings;
class cSplitSettingsDialog;
class frmNetworkMaster;
class QWidget;

// The network program's composition root. It owns every subsystem for the program's lifetime
// and is the one place where they are connected: Wire() hands each part what it uses, in the
// order start-up makes them, and sets the globals that the rest of the program reads (gSplits,
// gAudioSettings, gPlayoutGeneral, gHardwareLines; gPlayers is made and released by
// AudioPlayer_FN, which only the root calls). No other code sets a seam.
//
// Start-up, in this order (each step ends by wiring, so a step may use what came before):
//   1. construction: the split collection and with it the settings, and the split settings
//      dialog (modal to the dialog owner once there is one);
//   2. AdoptPlayoutServices: the audio settings and the play-out interface;
//   3. the subsystems that join later point their entries of GetParts() at their objects;
//   4. StartAudio: the engine's players;
//   5. once the profile is loaded and a part is added (the split windows), Wire() again.
// Shut-down is the destructor: split windows and settings dialog unlinked, the splits
// released, then the players, then the play-out services; every global is cleared.
//
// A subsystem joining the program: own its object here as a member (made in the step of
// start-up that needs it), point its entry in Parts at it, and, when it brings a seam that
// Parts lacks, add the entry, hand it on in Wire() and name it in UnsetSeams() so that the root
// test sees it wired.
class cProgramRoot {
public:
    // The parts of the subsystems that are made outside the split model, by the interface
    // their users see. An empty entry leaves that link absent.
    struct Parts {
        INetworkMaster* NetworkMaster = nullptr;
        IHardwareOutputs* HardwareOutputs = nullptr;
        IHardwareLineTable* HardwareLines = nullptr;
        // By split number: entry 0 is split 1's window.
        std::array<ISplitDisplay*, cSplits::kMaxSplits> SplitDisplays{};
        ISplitSettingsDialog* SplitSettingsDialog = nullptr;
        // The main window's cart-group panels (the range shown, the flash of a played group).
        ICartGroupPanels* CartGroupPanels = nullptr;
        // The window that the settings dialogs are modal to, and the colour they take from it.
        QWidget* DialogOwner = nullptr;
        std::function<quint32()> DialogBackgroundColour;
        // Shows a page in the web view (caption, URL); the macros' WEB action.
        std::function<bool(const QString&, const QString&)> ShowWebPage;
    };

    cProgramRoot();
    ~cProgramRoot();
    cProgramRoot(const cProgramRoot&) = delete;
    cProgramRoot& operator=(const cProgramRoot&) = delete;

    void AdoptPlayoutServices(std::unique_ptr<IAudioSettings> audioSettings,
                              std::unique_ptr<IPlayoutGeneral> playoutGeneral);
    // False when the players could not be made; the program then runs without them.
    bool StartAudio();
    // Releases the players (they are released by the destructor too).
    void StopAudio();
    // Reads the profile's hardware table and opens its cards; the lines become the hardware
    // parts. Released after the splits.
    void StartHardware(const QString& profileName);
    cHardware* Hardware() const { return m_hardware.get(); }
    // Sets every seam from what exists now; safe to call again.
    void Wire();
    // The network master window, loaded hidden and made the splits' network master. Its links
    // open when the main window calls its LoadSettings, once the profile is loaded.
    frmNetworkMaster& LoadNetworkMaster();
    frmNetworkMaster* NetworkMaster() const { return m_networkMaster.get(); }
    // The macro command processor (gCommandProcessor) and the cart pad it drives.
    cCommandProcessor& CommandProcessor() const { return *m_commandProcessor; }
    cCartPad& Pad() const { return *m_pad; }

    Parts& GetParts() { return m_parts; }
    cSplits& Splits() const { return *m_splits; }
    cSettings& Settings() const { return m_splits->Settings(); }
    IPlayers* Players() const;
    IAudioSettings* AudioSettings() const { return m_audioSettings.get(); }
    IPlayoutGeneral* PlayoutGeneral() const { return m_playoutGeneral.get(); }

    // Every seam that does not hold what the root has for it, by name ("gSplits",
    // "splits: players", ...); a seam whose part is absent counts as unset.
    QStringList UnsetSeams() const;

private:
    void unwire();
    void wireSettingsDialogs();
    void wireCommandProcessor();

    Parts m_parts;
    std::unique_ptr<IAudioSettings> m_audioSettings;
    std::unique_ptr<IPlayoutGeneral> m_playoutGeneral;
    std::unique_ptr<cHardware> m_hardware;
    std::unique_ptr<cSplits> m_splits;
    std::unique_ptr<cSplitSettingsDialog> m_splitSettingsDialog;
    std::unique_ptr<frmNetworkMaster> m_networkMaster;
    std::unique_ptr<cCartPad> m_pad;
    std::unique_ptr<cCommandProcessor> m_commandProcessor;
};
