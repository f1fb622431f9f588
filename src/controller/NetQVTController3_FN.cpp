/*
 * Start-up and shut-down of the controller. InitialiseNetQVTController reads the debug and
 * command-line options, sets up localisation, deals with desktop composition, picks the profile,
 * prepares its folder and reads its settings, filling the namespace's globals as it goes;
 * TerminateNetQVTController releases the settings. The profile comes from the /Profile
 * command-line value, a forced name or a profile library, and SetProfileLibraryFactory can replace
 * that library before start-up. False from the start-up means it should end, with a reason given
 * only when the settings were refused.
 */
#include "NetQVTController3_FN.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "LocalisationFN.h"
#include "MessageBox.h"
#include "ProfileIni.h"
#include "ProgramStartup.h"
#include "RegistryStore.h"
#include "WriterLeftovers.h"
#include "bwGeneral.h"
#include "cDebugTrace.h"
#include "cProfileLibrary.h"
#include "cSettings.h"

#include <QLabel>

namespace NetQVTController3_FN {

// Set by chooseProfile; the folder is derived from it once a profile is chosen.
QString gProfileName;
QString gProfileFolder;
// Set only when the library is consulted, to whether it holds more than one profile; a
// command-line or forced name leaves it unchanged.
bool gMultipleProfiles = false;
std::unique_ptr<controller::cSettings> gSettings;

namespace {

void log(const QString& text) {
    bwGeneral::WriteDebugLog(text);
}

// A function-local static, so the factory exists before any caller sets it; an empty factory means
// the default library.
ProfileLibraryFactory& libraryFactory() {
    static ProfileLibraryFactory factory;
    return factory;
}

QString profilesFolder() {
    return IFileUtility::CommonApplicationDataFolder() +
           QStringLiteral("/Brackwell/Tavrin Network v3/Profiles");
}

std::unique_ptr<IProfileLibrary> makeLibrary() {
    if (libraryFactory())
        return libraryFactory()();
    // Default library over the profiles folder in the common application-data folder.
    return std::make_unique<cProfileLibrary>(profilesFolder());
}

void showRefused(const QString& name) {
    MessageBox::show(ProgramStartup::RefusedProfileMessage(name, kProductName),
                     MessageBox::Buttons::Ok, MessageBox::Icon::Critical);
}

// Tries to turn composition off first, and asks only when it is still on and the user has not
// declined before; answering No stores 1 under AeroRecommendation, so the question is not asked
// again.
void askAboutDesktopComposition(const QString& applicationKey) {
    if (bwGeneral::IsAeroRunning())
        bwGeneral::DisableAero();
    if (!bwGeneral::IsAeroRunning() ||
        RegistryStore::user().readInt(applicationKey, QStringLiteral("AeroRecommendation"), 0) != 0)
        return;
    log(QStringLiteral("Aero Running"));
    const MessageBox::Answer answer = MessageBox::show(
        QStringLiteral("Your computer is currently running with Windows Aero enabled. Brackwell "
                       "strongly recommend that you switch to Windows Basic Theme\n\nYou can "
                       "change this by right clicking on your computer's desktop, choose "
                       "'Personalize' and then 'Window Color and Appearance'\n\nDo you want to "
                       "see this message next time you start ") +
            kProductName + QStringLiteral("?"),
        MessageBox::Buttons::YesNo, MessageBox::Icon::Question);
    if (answer == MessageBox::Answer::No)
        RegistryStore::user().writeInt(applicationKey, QStringLiteral("AeroRecommendation"), 1);
}

// Command line, forced name or the library, in that order; false ends the start-up.
bool chooseProfile(QLabel* statusLabel, const QString& applicationKey,
                   const QString& forcedProfile) {
    const QString fromCommandLine =
        bwGeneral::GetParameterValueEx(bwGeneral::CommandLine(), QStringLiteral("/Profile"),
                                       QStringLiteral("="), false, QStringLiteral(" "), true);
    // A command-line value wins over the forced name; either one skips the library and is not
    // remembered as LastProfile.
    const QString& candidate = fromCommandLine.isEmpty() ? forcedProfile : fromCommandLine;
    if (!candidate.isEmpty()) {
        // Library choices face the same name check, and a refusal ends the start-up after a
        // message.
        if (!ProgramStartup::IsPlainProfileName(candidate)) {
            log(QStringLiteral("Profile refused '") + candidate + QLatin1Char('\''));
            showRefused(candidate);
            return false;
        }
        gProfileName = candidate;
        log((fromCommandLine.isEmpty() ? QStringLiteral("Forcing Profile (not via Command Line) '")
                                       : QStringLiteral("Command line forcing Profile '")) +
            gProfileName + QLatin1Char('\''));
        return true;
    }
    if (statusLabel)
        statusLabel->setText(QStringLiteral("Creating Profile Library"));
    log(QStringLiteral("Creating Profile Library"));
    std::unique_ptr<IProfileLibrary> library = makeLibrary();
    // Counted before the choice, whether or not the user then picks a profile.
    gMultipleProfiles = library->ProfileCount() > 1;
    const QString suggested = RegistryStore::user().readString(
        applicationKey, QStringLiteral("LastProfile"), kDefaultProfile);
    library->SetSuggestedProfile(suggested);
    log(QStringLiteral("Getting Profile Name") +
        (suggested.isEmpty()
             ? QString()
             : QStringLiteral(" (Suggesting '") + suggested + QStringLiteral("')")));
    const QString chosen = library->ChooseProfile(kProfileLibraryKey);
    // An empty choice ends the start-up without a message.
    if (chosen.isEmpty()) {
        log(QStringLiteral("No Profile chosen so finished"));
        return false;
    }
    if (!ProgramStartup::IsPlainProfileName(chosen)) {
        showRefused(chosen);
        return false;
    }
    // Only a library choice that passed the check is saved as the next suggestion.
    RegistryStore::user().writeString(applicationKey, QStringLiteral("LastProfile"), chosen);
    gProfileName = chosen;
    log(QStringLiteral("Profile Chosen: '") + gProfileName + QLatin1Char('\''));
    return true;
}

} // namespace

void SetProfileLibraryFactory(ProfileLibraryFactory factory) {
    libraryFactory() = std::move(factory);
}

bool InitialiseNetQVTController(QLabel* statusLabel, const QString& applicationKey,
                                const QString& forcedProfile, QString* refusal) {
    bwGeneral::InitialiseDebugSettings();
    // Exit gives each early return its own finish line in place of "Finish OK".
    cDebugTrace trace = cDebugTrace::Lines(QStringLiteral("Started InitialiseNetQVTController"),
                                           QStringLiteral("Finish OK"));
    IGeneralUtility::SetStartupOptions(bwGeneral::CommandLine().toUpper() + QLatin1Char(' '));
    log(QStringLiteral("Read StartupOptions ") + IGeneralUtility::StartupOptions());
    log(QStringLiteral("Initalising Localisation"));
    LocalisationFN::InitialiseLocalisation(true);
    askAboutDesktopComposition(applicationKey);
    if (!chooseProfile(statusLabel, applicationKey, forcedProfile)) {
        trace.Exit(QStringLiteral("Exit InitialiseNetQVTController : no profile"));
        return false;
    }
    gProfileFolder = ProfileIni::ProfileFolder(gProfileName);
    log(QStringLiteral("Checking/Creating All Users\\App Data\\Tavrin Network v3 folder"));
    IFileUtility::CreateFolder(gProfileFolder);
    // What writes stopped by a kill left beside the profile's files and the registry's.
    WriterLeftovers::clearIn(gProfileFolder);
    WriterLeftovers::clearIn(DataRoot::registryFolder());
    gSettings = std::make_unique<controller::cSettings>();
    // DisplaySettings runs only when reading fails; the start-up ends only when both fail, with
    // the reason built from ReadRefusal.
    if (!gSettings->ReadSettings(gProfileName) && !gSettings->DisplaySettings()) {
        if (refusal)
            *refusal =
                ProgramStartup::CancelledSettingsReason(gProfileName, gSettings->ReadRefusal());
        trace.Exit(QStringLiteral("Exit InitialiseNetQVTController : settings incomplete"));
        return false;
    }
    return true;
}

void TerminateNetQVTController() {
    const cDebugTrace trace =
        cDebugTrace::Lines(QStringLiteral("Starting TerminateNetQVTController"),
                           QStringLiteral("Finish TerminateNetQVTController"));
    // Destroys the settings object; the profile globals keep their values.
    gSettings.reset();
}

} // namespace NetQVTController3_FN
