#pragma once

#include "MadeFolder.h"

#include <QString>

#include <functional>
#include <optional>

// What a start of the program made for its profile (folders, files, registry values), so that a
// refused start can take it back and leave nothing behind: a mistyped profile name must not
// leave a profile that looks set up. Only what the start can prove it made is taken back: a
// folder or file by its identity as the start left it, never by its name alone.
// Outside a start (before Begin, after Keep or TakeBack) nothing is noted.
namespace StartTrace {

void Begin();
// Makes the folder (its parents as needed); notes it when this call made it, and gives it to
// made then (nothing otherwise), also outside a start. False when the folder is not there
// afterwards.
bool MakeFolder(const QString& path, std::optional<MadeFolder>* made = nullptr);
// A file the start may make, and the writer's lock file beside it, as they stood before the
// start wrote it. NoteMade notes, as they stand now, whichever of the two the start made: call
// it after the start's last write of the file.
class NewFile {
public:
    explicit NewFile(QString path);
    void NoteMade() const;

private:
    QString m_path;
    bool m_fileExisted;
    bool m_lockExisted;
};
// Notes something else to take back: undo gives the debug log's line of what it did.
void NoteUndo(std::function<QString()> undo);
// The start went through: what it made stays.
void Keep();
// The start was refused: takes back, newest first, what is still as the start left it, and says
// in the debug log what it removed and what it left and why.
void TakeBack();

} // namespace StartTrace
