#pragma once

#include "ProgramStartup.h"

#include <QString>

#include <functional>
#include <memory>

class IAudioSettings;
class IPlayoutAudio;
class IPlayoutGeneral;
class IProfileLibrary;
class IRemoteMacroRunner;
class QLabel;

// The program's profile, chosen at start-up.
extern QString gProfileName;
extern QString gProfileFolder;

// The engine side of the network program's start-up and shut-down: command-line options, the
// choice of the profile, the audio settings and the play-out interfaces.
namespace TavrinNet3_FN {

inline const QString kProgramTitle = QStringLiteral("Brackwell Tavrin Network v3");
inline const QString kProductName = QStringLiteral("Tavrin Network v3");
inline const QString kApplicationKey = QStringLiteral("Software\\Brackwell\\Tavrin Network v3");
inline const QString kProfileLibraryKey = QStringLiteral("Software\\Brackwell\\Solvane\\Profiles");
inline const QString kDefaultProfile = QStringLiteral("Profile1");

// What the command line says about the profile.
struct ProfileSwitch {
    enum class Kind { Absent, Given, Refused };
    Kind kind = Kind::Absent;
    QString name;
};
// "/Profile=<name>" as a word of its own; an empty value counts as absent. A name that could
// lead out of the profiles folder ("/", "\" or "..") is refused.
ProfileSwitch ReadProfileSwitch(const QString& commandLine);

// Where the profile chooser comes from; tests replace it. The default lists the profile folders.
using ProfileLibraryFactory = std::function<std::unique_ptr<IProfileLibrary>()>;
void SetProfileLibraryFactory(ProfileLibraryFactory factory);

// When the audio profile holds no player layout yet: three players per split (up to four
// splits) sharing the output device that player 1..k had. Returns the number of players set.
int BuildDefaultPlayerLayout();
QString PlayersRegistryKey(const QString& profileName);

QString LowResolutionMessage();

bool InitialiseTavrinNetwork(QLabel* statusLabel, bool allowNewProfile,
                             const QString& applicationKey, const QString& forcedProfile);
// Why the last InitialiseTavrinNetwork returned false.
const ProgramStartup::Refusal& StartupRefusal();
// Hands the audio settings and the play-out interface made by the start-up to their owner.
void TakePlayoutServices(std::unique_ptr<IAudioSettings>& audioSettings,
                         std::unique_ptr<IPlayoutGeneral>& playoutGeneral);
// Releases what the start-up made and nobody took over.
void TerminateTavrinNetwork();

// The play-out audio settings take the cart wall's output format, where they follow it.
void SynchroniseOutputFormat(IPlayoutAudio* audio);

// Hooks that other parts of the system call; they do nothing in this program.
void AddAuditEntry(int category, int eventNumber, const QString& title, const QString& detail,
                   bool success);
bool IsPlayerCommandBlocked(int playerNumber, int requestedState);

// A line of a split command server's remote client (connection of owner), run as a macro: done
// hears true only for success, once the line's waits are over; nothing when owner has gone first.
void RunRemoteMacro(const QString& commandReference, const QString& fullCommand, QObject* owner,
                    quint64 connection, std::function<void(bool succeeded)> done);
// What the split windows call for their remote clients' macro lines.
IRemoteMacroRunner& RemoteMacroRunner();

} // namespace TavrinNet3_FN
