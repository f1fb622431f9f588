// Where the folders a record names stand now.
#include "FileGroupRecord.h"

#include <QFileInfo>
#include <QHash>

namespace {

QString waitsFor(const QString& folder, const QString& standing) {
    return QStringLiteral("it waits for the folder '%1', which is %2").arg(folder, standing);
}

QString inFolder(const QString& folder, const QString& path) {
    return folder + QLatin1Char('/') + QFileInfo(path).fileName();
}

} // namespace

std::optional<FileGroupRecord> FileGroupRecord::placed(const FolderLocator& locate,
                                                       QString& why) const {
    QHash<QString, QString> now; // each folder as named, where it stands now
    const auto place = [&](const QString& record, const std::optional<Folder>& recorded) {
        const QString named = QFileInfo(record).path();
        const std::optional<Folder> standing = Folder::at(named);
        // A copy of an earlier record says only where its folder was.
        const std::optional<Folder> folder = recorded ? recorded : standing;
        if (const std::optional<QString> found = folder ? locate(*folder) : std::nullopt) {
            now.insert(named, *found);
            return true;
        }
        if (!standing)
            why = waitsFor(named, QStringLiteral("not there"));
        else if (*standing != *folder)
            why = waitsFor(named, QStringLiteral("another folder now"));
        else
            why = QStringLiteral("'%1' is not one of the program's folders").arg(named);
        return false;
    };
    if (!place(primary, primaryFolder))
        return std::nullopt;
    for (const Copy& copy : copies) {
        if (!place(copy.path, copy.folder))
            return std::nullopt;
    }
    const auto moved = [&now](QString& path) {
        if (!path.isEmpty())
            path = inFolder(now.value(QFileInfo(path).path()), path);
    };
    FileGroupRecord placed = *this;
    moved(placed.primary);
    for (Copy& copy : placed.copies)
        moved(copy.path);
    for (File& file : placed.files) {
        moved(file.target);
        moved(file.written);
        moved(file.kept);
    }
    // An earlier record's drop may lie outside the group's folders; it is never acted on.
    for (Dropped& drop : placed.dropped) {
        if (drop.byName)
            moved(drop.path);
    }
    return placed;
}
