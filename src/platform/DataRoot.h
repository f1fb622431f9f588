#pragma once

#include <QString>

// Every folder the system derives (common application data, the registry stores,
// the default debug folder, the program's folder for optional files) hangs off one root.
// By default it follows the XDG data location; TAVRIN_DATA_ROOT points it elsewhere.
namespace DataRoot {

inline constexpr const char* kEnvironmentVariable = "TAVRIN_DATA_ROOT";

QString root();
// Tests point the root at a temporary folder; an empty path goes back to the default.
void setRoot(const QString& path);

QString commonApplicationData(); // shared by all users, no trailing separator
QString windowsFolder(); // stands in for the system folder whose drive the debug fallback uses
QString registryFolder();
QString programFolder(); // optional files beside the program (updates, language files, profiles)
QString tempFolder();

// Windows paths use backslashes and drive letters; a drive letter maps to a folder under the root
// so that nothing lands in the current directory.
QString toLocalPath(const QString& windowsPath);

} // namespace DataRoot
