#pragma once

#include "SDDateTime.h"
#include "WriterFiles.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

class QComboBox;
class QObject;
class QWidget;

// The shared helper module of both programs: debug log, error reports, named values in
// command lines and protocol lines, INI writes that drop defaults, ISO date-time texts,
// temporary files and the update-information date.
namespace bwGeneral {

enum IndentMode { bwNone = 0, bwIndent = 1, bwOutdent = 2, bwResetIndent = 3 };
inline constexpr int dbmNormal = -1; // counts as level 5

// Debug log
void WriteDebugLog(const QString& text, int level = dbmNormal, IndentMode mode = bwNone);
void InitialiseDebugSettings();
// The same, from a given command line rather than the program's own.
void InitialiseDebugSettingsFrom(const QString& commandLine);
void GetProcessMemoryUsage(qint64& workingSet, qint64& pageFileUsage);
// The program's command line as one text, as the parameter readers expect it: switches
// separated by blanks, a value holding a blank between double quotes.
QString CommandLine();
// The debug log file that a line written now would go to (empty while logging is off).
QString CurrentDebugLogFile();
// Each line is in the file when WriteDebugLog returns, unless the disk refused it; this tries
// the refused lines again now, on this thread.
void FlushDebugLog();
// Why the debug log's last line was refused (said on standard error at once); empty while
// lines go in.
QString DebugLogRefusal();
// Called, from the event loop, whenever that changes.
void OnDebugLogRefusalChanged(std::function<void()> changed);
// Tries the refused lines once more and closes the file: what still waits is kept where the
// account can write (UnwrittenLines). The next line opens the file again.
void CloseDebugLog();
// Back to the state of a new run: no indentation, registry not yet asked, no folder warned about.
void ResetDebugLogState();

// Error reports: "There was a problem <action>" [" and the error's description was reported as : "
// ...]
QString ReportError(const QString& action, int errorNumber = 0, bool silent = false);
QString ShowErrorMessage(const QString& action, const QString& description, bool silent = false);

// Named values
QString GetParameterValue(const QString& text, const QString& name,
                          const QString& assignment = QStringLiteral("="), bool decode = false,
                          const QString& separator = QStringLiteral(" "));
QString GetParameterValueEx(const QString& text, const QString& name,
                            const QString& assignment = QStringLiteral("="), bool decode = false,
                            const QString& separator = QStringLiteral(" "), bool wholeName = true);

// Texts
QString FormatISODateTime(const SDDateTime& moment);
QString ExpandHexEscapes(const QString& text);
QString ProperCase(const QString& text);
QString ExpandCallByNameTags(QObject* object, const QString& text, const QString& prefix);
// Fills every byte of the array: the text's single-byte codes, then zeros. False when a
// character has no single-byte code (the array is then left as it was).
bool StringToByteArray(QByteArray& bytes, const QString& text);
// The text of a file's bytes: UTF-8 where they are valid UTF-8, else a byte a character, as
// older files were written.
QString TextOfBytes(const QByteArray& bytes);

// Files
int WriteIniValue(const QString& section, const QString& key, const QString& value,
                  const QString& file, const QString& defaultValue);
QString GetTempFile(const QString& folder = QString(), const QString& extension = QString());
// A new temporary file as GetTempFile makes it, held (locked) by this process for as long as the
// holder lives, so that no clear-up of this program or another takes it while it is in use.
struct HeldTempFile {
    QString Name; // empty when none could be made
    WriterFiles::Held Held;
};
HeldTempFile CreateTempFile(const QString& folder = QString(),
                            const QString& extension = QString());
// Removes the files that GetTempFile left in the folder with the system's extension, which only a
// stop halfway leaves behind: those that no process holds; the number removed.
int RemoveTempFiles(const QString& folder);
QString ReadLineFromFile(QIODevice& file);
bool IsUpdateInformationNewer(const QString& filePath, const QString& applicationKey);
void StoreUpdateInformationDate(const QString& filePath, const QString& applicationKey);

// Desktop
bool IsDllAvailable(const QString& libraryName);
bool IsAeroRunning();
bool DisableAero();
// Folder-dialog flags: file-system folders only, an edit box, a typed name validated, the new
// (resizable) style; -1 asks for the default set.
enum BrowseFlags {
    bifReturnOnlyFsDirs = 0x1,
    bifEditBox = 0x10,
    bifValidate = 0x20,
    bifNewDialogStyle = 0x40,
};
inline constexpr int kDefaultBrowseFlags = bifEditBox | bifNewDialogStyle;
// The flags the dialog opens with.
int EffectiveBrowseFlags(int flags);
// The chosen folder, never ending in a separator (a drive root "C:\" gives "C:"); empty when
// cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& initialFolder,
                        int flags = -1);
// A typed folder that does not exist: asks whether to create it; true when it exists afterwards
// (the dialog may close with it), false to keep the dialog open.
bool ConfirmTypedFolder(const QString& folder);
QString FolderWithoutTrailingSeparator(const QString& folder);
void EnableComboBox(QComboBox* list, bool enabled);

} // namespace bwGeneral
