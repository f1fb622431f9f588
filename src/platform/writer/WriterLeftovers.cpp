#include "WriterLeftovers.h"

#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "LogSink.h"
#include "ResolvedPath.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace WriterLeftovers {
namespace {

std::mutex& ownedGuard() {
    static std::mutex guard;
    return guard;
}

QSet<QString>& ownedFolders() {
    static QSet<QString> folders;
    return folders;
}

void own(const QString& key) {
    const std::lock_guard lock(ownedGuard());
    ownedFolders().insert(key);
}

bool isOwned(const QString& folder) {
    const QString key = ResolvedPath::of(folder);
    const std::lock_guard lock(ownedGuard());
    return ownedFolders().contains(key);
}

// The writer's files in the folder, by kind.
QStringList filesOf(const QDir& folder, const std::initializer_list<WriterFiles::Kind>& kinds) {
    QStringList found;
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        const std::optional<WriterFiles::Kind> kind = WriterFiles::kindOf(name);
        if (kind && std::find(kinds.begin(), kinds.end(), *kind) != kinds.end())
            found.append(folder.filePath(name));
    }
    return found;
}

// The files that groups still under way, or not yet finishable, name: also those of a record
// that no recovery acts on (an earlier writer's, one waiting for a folder), which stay with it.
QSet<QString> neededByGroups(const QDir& folder) {
    QSet<QString> needed;
    for (const QString& path : filesOf(folder, {WriterFiles::Kind::Group})) {
        needed.insert(path);
        for (const QString& named : FileGroupRecord::read(path).named)
            needed.insert(named);
    }
    return needed;
}

} // namespace

void clearIn(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString key = ResolvedPath::of(folder);
    own(key);
    const QDir dir(key);
    for (const QString& record : filesOf(dir, {WriterFiles::Kind::Group}))
        FileGroupCommit::recover(record, isOwned);
    using WriterFiles::Kind;
    // Listed before the records are read: a group keeps its old contents held until its record
    // is whole, so a file listed here that a running group needs is held or named by a record
    // read now.
    const QStringList candidates = filesOf(dir, {Kind::New, Kind::Old, Kind::Work});
    const QSet<QString> needed = neededByGroups(dir);
    for (const QString& path : candidates) {
        WriterFiles::Held held;
        if (needed.contains(path) || WriterFiles::take(path, held) != WriterFiles::Use::Left)
            continue;
        if (QFile::remove(path))
            LogSink::Write(QStringLiteral("Removed what a stopped save left: ") + path);
    }
}

} // namespace WriterLeftovers
