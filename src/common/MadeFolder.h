#pragma once

#include "FileStamp.h"

#include <QString>

#include <optional>

// A folder that the program made, as it made it: taken back only while it is still that very
// folder and holds nothing, never by its name alone.
struct MadeFolder {
    QString Path;
    FileStamp Made;

    // Makes the folder (its parents as needed); nothing when it was there already or could not
    // be made: only a folder this call made is the program's to take back.
    static std::optional<MadeFolder> Make(const QString& path);
    // Removes it while it is still the folder made and holds nothing; gives the debug log's line
    // of what it did.
    QString TakeBack() const;
};
