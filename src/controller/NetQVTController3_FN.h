#pragma once

#include <QString>

#include <functional>
#include <memory>

class IProfileLibrary;
class QLabel;

namespace controller {
class cSettings;
}

// The controller's start-up and shut-down module: the profile choice and its settings.
namespace NetQVTController3_FN {

inline const QString kProductName = QStringLiteral("Network QVT Controller v3");
inline const QString kApplicationKey = QStringLiteral("Software\\Brackwell\\Tavrin Network v3");
inline const QString kProfileLibraryKey = QStringLiteral("Software\\Brackwell\\Solvane\\Profiles");
inline const QString kDefaultProfile = QStringLiteral("Profile1");

// The program's globals, one each.
extern QString gProfileName;
extern QString gProfileFolder;
extern bool gMultipleProfiles;
extern std::unique_ptr<controller::cSettings> gSettings;

// Where the profile chooser comes from; tests replace it. The default lists the profile folders.
using ProfileLibraryFactory = std::function<std::unique_ptr<IProfileLibrary>()>;
void SetProfileLibraryFactory(ProfileLibraryFactory factory);

// The profile, its folder and the settings (the dialog when they are incomplete); false when
// the program may not go on. refusal, when given, gets why when the operator should learn it
// (the settings could not be read and their dialog was cancelled); it stays empty when the
// operator chose to end or was told already.
bool InitialiseNetQVTController(QLabel* statusLabel, const QString& applicationKey,
                                const QString& forcedProfile, QString* refusal = nullptr);
void TerminateNetQVTController();

} // namespace NetQVTController3_FN
