/*
 * Runs the network program's start-up and shut-down. InitialiseTavrinNetwork checks the screen,
 * settles the profile name (command line, then a forced name, then the library) and prepares its
 * folder. Only then does it create the audio settings, followed by the play-out interface, which
 * is handed those settings. The StartupObjects of objects() own both while gAudioSettings and
 * gPlayoutGeneral borrow them; TakePlayoutServices moves them to the caller, and
 * TerminateTavrinNetwork closes whatever is still owned here. The first reason a start is turned
 * down is kept for StartupRefusal.
 */
#include "TavrinNet3_FN.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "LocalisationFN.h"
#include "MessageBox.h"
#include "ProgramStartup.h"
#include "RegistryStore.h"
#include "ShellGlobals.h"
#include "StartTrace.h"
#include "WriterLeftovers.h"
#include "bwGeneral.h"
#include "cAudioSettings.h"
#include "cDebugTrace.h"
#include "cPlayoutGeneral.h"
#include "cProfileLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include <algorithm>
#include <vector>

// Set by chooseProfileName; gProfileFolder is the profiles folder plus this name.
QString gProfileName;
QString gProfileFolder;

namespace TavrinNet3_FN {

namespace {

// At most 3 players in each of at most 4 splits, so a built layout never has more players than the
// 12 devices it remembers.
constexpr int kMaxRememberedDevices = 12;
constexpr int kPlayersPerSplit = 3;
constexpr int kMaxSplits = 4;

// The objects of the start-up, released by TerminateTavrinNetwork in reverse order.
struct StartupObjects {
    std::unique_ptr<cAudioSettings> audioSettings;
    std::unique_ptr<cPlayoutGeneral> playoutGeneral;
};

// audioSettings is declared first, so on static destruction the play-out interface goes before the
// settings it was given, the same order as TerminateTavrinNetwork.
StartupObjects& objects() {
    static StartupObjects o;
    return o;
}

ProfileLibraryFactory& libraryFactory() {
    static ProfileLibraryFactory factory;
    return factory;
}

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text);
}

void label(QLabel* statusLabel, const QString& text) {
    if (statusLabel)
        statusLabel->setText(text);
}

QString profilesFolder() {
    return IFileUtility::CommonApplicationDataFolder() +
           QStringLiteral("/Brackwell/Tavrin Network v3/Profiles");
}

QString audioSettingsFolder() {
    return IFileUtility::CommonApplicationDataFolder() + QStringLiteral("/Brackwell/AudioSettings");
}

// A factory set through SetProfileLibraryFactory takes the place of the library over the profiles
// folder.
std::unique_ptr<IProfileLibrary> makeLibrary() {
    if (libraryFactory())
        return libraryFactory()();
    return std::make_unique<cProfileLibrary>(profilesFolder());
}

ProgramStartup::Refusal& refusal() {
    static ProgramStartup::Refusal r;
    return r;
}

// A reason for the user, unless one was given already.
bool refuse(const QString& reason, bool told = false) {
    // Always returns false so callers can return it; told records that the user has already seen a
    // message.
    if (refusal().reason.isEmpty())
        refusal() = {reason, told};
    return false;
}

bool failStartup(cDebugTrace& trace, const QString& line, const QString& reason) {
    // The trace's exit line is written before the reason is recorded.
    trace.Exit(line);
    return refuse(reason);
}

// The profile the user picks in the library; empty when none (or a refused name).
QString chooseProfile(QLabel* statusLabel, const QString& applicationKey) {
    label(statusLabel, QStringLiteral("Creating Profile Library"));
    log(QStringLiteral("Creating Profile Library"));
    std::unique_ptr<IProfileLibrary> library = makeLibrary();
    const QString suggested = RegistryStore::user().readString(
        applicationKey, QStringLiteral("LastProfile"), kDefaultProfile);
    library->SetSuggestedProfile(suggested);
    log(QStringLiteral("Getting Profile Name") +
        (suggested.isEmpty() ? QString() : QStringLiteral(" (Suggesting '") + suggested + "')"));
    const QString chosen = library->ChooseProfile(kProfileLibraryKey);
    if (chosen.isEmpty())
        return QString();
    // A name that is not plain is shown to the user and recorded with told set, so the reason the
    // caller gives afterwards is ignored.
    if (!ProgramStartup::IsPlainProfileName(chosen)) {
        MessageBox::show(ProgramStartup::RefusedProfileMessage(chosen, kProductName),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
        refuse(QStringLiteral("the profile name '") + chosen +
                   QStringLiteral("' is not a plain name"),
               true);
        return QString();
    }
    // Choosing the default deletes the remembered value, so the next start suggests
    // kDefaultProfile again.
    if (chosen == kDefaultProfile)
        RegistryStore::user().deleteValue(applicationKey, QStringLiteral("LastProfile"));
    else
        RegistryStore::user().writeString(applicationKey, QStringLiteral("LastProfile"), chosen);
    return chosen;
}

// Command line, forced name or the library, in that order; false ends the start-up.
bool chooseProfileName(QLabel* statusLabel, const QString& applicationKey,
                       const QString& forcedProfile) {
    const ProfileSwitch fromCommandLine = ReadProfileSwitch(bwGeneral::CommandLine());
    if (fromCommandLine.kind == ProfileSwitch::Kind::Refused) {
        log(QStringLiteral("Command line Profile refused '") + fromCommandLine.name + "'");
        MessageBox::show(ProgramStartup::RefusedProfileMessage(fromCommandLine.name, kProductName),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
        return refuse(QStringLiteral("the profile name '") + fromCommandLine.name +
                          QStringLiteral("' is not a plain name"),
                      true);
    }
    if (fromCommandLine.kind == ProfileSwitch::Kind::Given) {
        gProfileName = fromCommandLine.name;
        log(QStringLiteral("Command line forcing Profile '") + gProfileName + "'");
        return true;
    }
    // A forced name that is not plain is refused without a message, unlike the same name coming
    // from the command line.
    if (!forcedProfile.isEmpty()) {
        if (!ProgramStartup::IsPlainProfileName(forcedProfile))
            return refuse(QStringLiteral("the profile name '") + forcedProfile +
                          QStringLiteral("' is not a plain name"));
        gProfileName = forcedProfile;
        log(QStringLiteral("Forcing Profile (not via Command Line) '") + gProfileName + "'");
        return true;
    }
    gProfileName = chooseProfile(statusLabel, applicationKey);
    if (gProfileName.isEmpty())
        return false;
    log(QStringLiteral("Profile Chosen: '") + gProfileName + "'");
    return true;
}

// The mark of a layout built by a start that is then refused goes with it, unless something
// else has changed it since.
void noteLayoutMark(int players) {
    StartTrace::NoteUndo([key = PlayersRegistryKey(gProfileName), players] {
        RegistryStore& store = RegistryStore::machine();
        // The read gives -1 when the value is gone. Only a value still equal to the number written
        // lets the undo remove the whole key.
        if (store.readInt(key, QStringLiteral("NumberPlayers"), -1) != players)
            return QStringLiteral("Left the registry key '%1': it changed after the start wrote "
                                  "it")
                .arg(key);
        return store.deleteKey(key)
                   ? QStringLiteral("Removed the registry key '%1'").arg(key)
                   : QStringLiteral("Left the registry key '%1': it could not be removed").arg(key);
    });
}

// A failed LoadProfile counts as a new profile, which is refused unless allowNewProfile is set. A
// NumberPlayers value of -1 means no layout was built yet. In that case the default layout is
// built and its count written as the mark, and the undo is noted only when that write succeeds.
bool createAudioSettings(QLabel* statusLabel, bool allowNewProfile) {
    label(statusLabel, QStringLiteral("Creating Audio Settings Interface"));
    log(QStringLiteral("Creating Audio Settings Interface"));
    objects().audioSettings = std::make_unique<cAudioSettings>(audioSettingsFolder());
    gAudioSettings = objects().audioSettings.get();
    gAudioSettings->SetDebugLevel(IGeneralUtility::DebugLevel());
    label(statusLabel, QStringLiteral("Loading Audio Settings Profile"));
    log(QStringLiteral("Loading Profile '") + gProfileName + "' into Audio Settings Interface");
    const bool newProfile = !gAudioSettings->LoadProfile(gProfileName + QStringLiteral(".Net"));
    if (newProfile && !allowNewProfile)
        return false;
    const StartTrace::NewFile audioSettingsFile(objects().audioSettings->FilePath());
    gAudioSettings->SetMode(2);
    if (RegistryStore::machine().readInt(PlayersRegistryKey(gProfileName),
                                         QStringLiteral("NumberPlayers"), -1) == -1) {
        const int players = BuildDefaultPlayerLayout();
        // Our audio settings keep the layout themselves; the value marks it as built.
        if (players > 0 &&
            RegistryStore::machine().writeInt(PlayersRegistryKey(gProfileName),
                                              QStringLiteral("NumberPlayers"), players))
            noteLayoutMark(players);
    }
    audioSettingsFile.NoteMade();
    return true;
}

// Must run after createAudioSettings, because the play-out audio is given gAudioSettings; each
// refusal records its reason through failStartup.
bool createPlayoutInterfaces(QLabel* statusLabel, bool allowNewProfile, cDebugTrace& trace) {
    label(statusLabel, QStringLiteral("Creating Playout Interface (General)"));
    log(QStringLiteral("Creating Playout Interface (General)"));
    objects().playoutGeneral = std::make_unique<cPlayoutGeneral>();
    gPlayoutGeneral = objects().playoutGeneral.get();
    gPlayoutGeneral->SetDebugLevel(IGeneralUtility::DebugLevel());
    gPlayoutGeneral->Audio()->SetAudioSettings(gAudioSettings);
    if (!gPlayoutGeneral->Initialise(gProfileName, true, allowNewProfile))
        return failStartup(trace, QStringLiteral("Playout Interface refused the profile"),
                           QStringLiteral("the play-out interface refused the profile '") +
                               gProfileName + QLatin1Char('\''));
    if (!gPlayoutGeneral->SetApplication(QCoreApplication::instance(), true))
        return failStartup(trace, QStringLiteral("Playout Interface refused the application"),
                           QStringLiteral("the play-out interface refused the program"));

    label(statusLabel, QStringLiteral("Creating Playout Interface (Audio)"));
    log(QStringLiteral("Creating Playout Interface (Audio)"));
    SynchroniseOutputFormat(gPlayoutGeneral->Audio());

    label(statusLabel, QStringLiteral("Creating Playout Interface (Logging)"));
    log(QStringLiteral("Creating Playout Interface (Logging)"));
    return true;
}

} // namespace

// Takes the value given for /Profile on the command line. With none, the switch stays as
// default-constructed; a value that is not a plain name comes back Refused, with the name kept for
// the message.
ProfileSwitch ReadProfileSwitch(const QString& commandLine) {
    ProfileSwitch result;
    const QString value =
        bwGeneral::GetParameterValueEx(commandLine, QStringLiteral("/Profile"), QStringLiteral("="),
                                       false, QStringLiteral(" "), true);
    if (value.isEmpty())
        return result;
    result.name = value;
    result.kind = ProgramStartup::IsPlainProfileName(value) ? ProfileSwitch::Kind::Given
                                                            : ProfileSwitch::Kind::Refused;
    return result;
}

void SetProfileLibraryFactory(ProfileLibraryFactory factory) {
    libraryFactory() = std::move(factory);
}

// Profile Studio gives ...\Profiles\Studio.Net\Players, the same .Net name that
// createAudioSettings loads.
QString PlayersRegistryKey(const QString& profileName) {
    return QStringLiteral("SOFTWARE\\Brackwell\\AudioSettings\\Profiles\\") + profileName +
           QStringLiteral(".Net\\Players");
}

// Remembers the output devices of up to 12 players, resets the settings, and gives 3 players to
// each split for the reset player count clamped to 1 to 4 splits. Split j's three players take the
// device that player j had before the reset, or 0. For example, with devices d1 to d5 and a reset
// to 2 players, players 1 to 3 get d1 and players 4 to 6 get d2. Any players the settings keep
// past 3 * k get 0. With no settings or no players it changes nothing and returns 0.
int BuildDefaultPlayerLayout() {
    IAudioSettings* settings = gAudioSettings;
    if (!settings)
        return 0;
    const int n = settings->NumberPlayers();
    if (n <= 0)
        return 0;
    std::vector<int> devices;
    for (int player = 1; player <= std::min(n, kMaxRememberedDevices); ++player)
        devices.push_back(settings->PlayerOutputDevice(player));
    settings->Reset(0);
    const int m = settings->NumberPlayers();
    const int k = std::clamp(m, 1, kMaxSplits);
    settings->SetNumberPlayers(std::clamp(kPlayersPerSplit * k, 1, kMaxRememberedDevices));
    for (int j = 1; j <= k; ++j) {
        const int device = j <= int(devices.size()) ? devices[size_t(j - 1)] : 0;
        for (int p = kPlayersPerSplit * j - 2; p <= kPlayersPerSplit * j; ++p)
            settings->SetPlayerOutputDevice(p, device);
    }
    for (int p = kPlayersPerSplit * k + 1; p <= settings->NumberPlayers(); ++p)
        settings->SetPlayerOutputDevice(p, 0);
    return settings->NumberPlayers();
}

QString LowResolutionMessage() {
    return QStringLiteral("You must have your display set to at least 1024x768 to use ") +
           kProductName +
           QStringLiteral("\n\nYou can change this in 'Display' in your Windows Control Panel"
                          "\n\nBrackwell strongly recommend you use a resolution of 1024x768 or "
                          "higher");
}

// The refusal is cleared on every call, so StartupRefusal describes only the latest start. The
// startup options are the command line in upper case with a trailing space. The pad folder is
// cleared only once the play-out interface exists.
bool InitialiseTavrinNetwork(QLabel* statusLabel, bool allowNewProfile,
                             const QString& applicationKey, const QString& forcedProfile) {
    bwGeneral::InitialiseDebugSettings();
    refusal() = {};
    StartTrace::Begin();
    cDebugTrace trace = cDebugTrace::Lines(QStringLiteral("Started InitialiseTavrinNetwork"),
                                           QStringLiteral("Finish OK"));
    IGeneralUtility::SetStartupOptions(bwGeneral::CommandLine().toUpper() + QLatin1Char(' '));
    log(QStringLiteral("Read StartupOptions ") + IGeneralUtility::StartupOptions());
    log(QStringLiteral("Initalising Localisation"));
    LocalisationFN::InitialiseLocalisation(true);
    // The width is measured across the screen (the horizontal factor, not the vertical one).
    if (ProgramStartup::ScreenTooNarrow()) {
        trace.Exit(QStringLiteral("VERY Low Screen resolution"));
        MessageBox::show(LowResolutionMessage(), MessageBox::Buttons::Ok,
                         MessageBox::Icon::Critical);
        // The user has seen the message, so told is set.
        return refuse(QStringLiteral("the screen is narrower than 1000 pixels"), true);
    }
    // Desktop composition does not exist on this platform, so its question never arises.

    if (!chooseProfileName(statusLabel, applicationKey, forcedProfile))
        return failStartup(trace, QStringLiteral("No Profile chosen so finished"),
                           QStringLiteral("no profile was chosen"));

    gProfileFolder = profilesFolder() + QLatin1Char('/') + gProfileName;
    log(QStringLiteral("Checking/Creating All Users\\App Data\\Tavrin Network v3 folder"));
    StartTrace::MakeFolder(gProfileFolder);
    // What writes stopped by a kill left beside the profile's files and the registry's.
    WriterLeftovers::clearIn(gProfileFolder);
    WriterLeftovers::clearIn(DataRoot::registryFolder());

    if (!createAudioSettings(statusLabel, allowNewProfile))
        return failStartup(trace, QStringLiteral("Audio Settings Profile could not be loaded"),
                           QStringLiteral("the audio settings of the profile '") + gProfileName +
                               QStringLiteral("' could not be loaded"));
    if (!createPlayoutInterfaces(statusLabel, allowNewProfile, trace))
        return false;
    WriterLeftovers::clearIn(gPlayoutGeneral->GetFolder(1)); // the pad files

    label(statusLabel, QStringLiteral("Creating Command Processor"));
    log(QStringLiteral("Creating Command Processor"));
    QDir().mkpath(gPlayoutGeneral->BaseFolder(IPlayoutGeneral::kFolderData) +
                  QStringLiteral("/Tavrin Network"));
    return true;
}

const ProgramStartup::Refusal& StartupRefusal() {
    return refusal();
}

// Afterwards the caller owns both objects and TerminateTavrinNetwork skips them, while
// gAudioSettings and gPlayoutGeneral still point at them.
void TakePlayoutServices(std::unique_ptr<IAudioSettings>& audioSettings,
                         std::unique_ptr<IPlayoutGeneral>& playoutGeneral) {
    audioSettings = std::move(objects().audioSettings);
    playoutGeneral = std::move(objects().playoutGeneral);
}

// The play-out interface is closed and released before the audio settings it was given. Each
// global is cleared only when it still points at the object owned here.
void TerminateTavrinNetwork() {
    const cDebugTrace trace = cDebugTrace::Lines(QStringLiteral("Starting TerminateTavrinNetwork"),
                                                 QStringLiteral("Finish TerminateTavrinNetwork"));
    if (objects().playoutGeneral) {
        log(QStringLiteral("Closing Playout Interface (General)"));
        objects().playoutGeneral->Close();
        if (gPlayoutGeneral == objects().playoutGeneral.get())
            gPlayoutGeneral = nullptr;
        objects().playoutGeneral.reset();
    }
    if (objects().audioSettings) {
        log(QStringLiteral("Closing Audio Settings Interface"));
        if (gAudioSettings == objects().audioSettings.get())
            gAudioSettings = nullptr;
        objects().audioSettings.reset();
    }
}

// Acts only when the cart wall exists and the settings ask for it: the settings' output format
// then takes the text of the wall's output format 0.
void SynchroniseOutputFormat(IPlayoutAudio* audio) {
    ICartWall* wall = audio ? audio->CartWall() : nullptr;
    if (wall && audio->AudioSettings() && audio->AudioSettings()->SynchroniseFormat())
        audio->AudioSettings()->OutputFormat()->SetFormatText(wall->OutputFormat(0)->FormatText());
}

// Audit entries are dropped; nothing is recorded.
void AddAuditEntry(int, int, const QString&, const QString&, bool) {}

// No player command is ever blocked.
bool IsPlayerCommandBlocked(int, int) {
    return false;
}

} // namespace TavrinNet3_FN
