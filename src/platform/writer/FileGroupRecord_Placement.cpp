// Where the folders a record names stand now.
#include "FileGroupRecord.h"

#include <QFileInfo>
#include <QHash>

namespace {

using Folder = FileGroupRecord::Folder;
using Made = FileGroupRecord::Made;

QString waitsFor(const QString& folder, const QString& standing) {
    return QStringLiteral("it waits for the folder '%1', which is %2").arg(folder, standing);
}

QString inFolder(const QString& folder, const QString& path) {
    return folder + QLatin1Char('/') + QFileInfo(path).fileName();
}

// Why the folder standing at a path the record names is not taken for the folder it names.
QString notTaken(const Folder& recorded, const Folder& standing) {
    const bool sameInode = recorded.inode == standing.inode && recorded.bornNs == standing.bornNs;
    if (sameInode && (recorded.fileSystem == 0 || standing.fileSystem == 0))
        return QStringLiteral("under another device number now, and its file system keeps "
                              "neither an identity of its own nor birth times that tell it from "
                              "another folder");
    return QStringLiteral("another folder now");
}

// A folder the record names, where it stands now and under which device number it was stamped
// then and is now.
struct Standing {
    QString path;
    quint64 deviceThen = 0;
    quint64 deviceNow = 0;
};

} // namespace

std::optional<FileGroupRecord> FileGroupRecord::placed(const FolderLocator& locate,
                                                       QString& why) const {
    QHash<QString, Standing> now; // each folder as named
    const auto place = [&](const QString& record, const std::optional<Folder>& recorded) {
        const QString named = QFileInfo(record).path();
        const std::optional<Folder> standing = Folder::at(named);
        // A copy of an earlier record says only where its folder was.
        const std::optional<Folder> folder = recorded ? recorded : standing;
        const std::optional<QString> found = folder ? locate(*folder) : std::nullopt;
        const std::optional<Folder> there = found ? Folder::at(*found) : std::nullopt;
        if (there) {
            now.insert(named, {*found, folder->device, there->device});
            return true;
        }
        if (!standing)
            why = waitsFor(named, QStringLiteral("not there"));
        else if (!folder->isNowAt(*standing))
            why = waitsFor(named, notTaken(*folder, *standing));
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
            path = inFolder(now.value(QFileInfo(path).path()).path, path);
    };
    // A file stamped in a folder was stamped under that folder's device number.
    const auto renumbered = [&now](const QString& path, Made& made) {
        const Standing standing = now.value(QFileInfo(path).path());
        if (made.device == standing.deviceThen)
            made.device = standing.deviceNow;
    };
    FileGroupRecord placed = *this;
    moved(placed.primary);
    for (Copy& copy : placed.copies)
        moved(copy.path);
    for (File& file : placed.files) {
        renumbered(file.target, file.writtenMade);
        for (std::optional<Made>* made : {&file.oldMade, &file.keptMade}) {
            if (*made)
                renumbered(file.target, **made);
        }
        moved(file.target);
        moved(file.written);
        moved(file.kept);
    }
    // An earlier record's drop may lie outside the group's folders; it is never acted on.
    for (Dropped& drop : placed.dropped) {
        if (!drop.byName)
            continue;
        renumbered(drop.path, drop.made);
        moved(drop.path);
    }
    return placed;
}
