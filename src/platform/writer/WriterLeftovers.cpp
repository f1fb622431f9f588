#include "WriterLeftovers.h"

#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "LogSink.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace WriterLeftovers {
namespace {

QString folderKey(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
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

void finishGroups(const QDir& folder) {
    for (const QString& record : filesOf(folder, {WriterFiles::Kind::Group}))
        FileGroupCommit::recover(record);
}

// The files that groups still under way, or not yet finishable, name.
QSet<QString> neededByGroups(const QDir& folder) {
    QSet<QString> needed;
    for (const QString& path : filesOf(folder, {WriterFiles::Kind::Group})) {
        needed.insert(path);
        if (const std::optional<FileGroupRecord> record = FileGroupRecord::read(path)) {
            for (const FileGroupRecord::File& file : record->files)
                needed << file.written << file.kept;
        }
    }
    return needed;
}

// Tells whether the folder is seen for the first time in this run.
bool firstTimeIn(const QString& key) {
    static std::mutex guard;
    static QSet<QString> seen;
    const std::lock_guard lock(guard);
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

} // namespace

void finishGroupsIn(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString key = folderKey(folder);
    if (firstTimeIn(key))
        finishGroups(QDir(key));
}

void clearIn(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString key = folderKey(folder);
    firstTimeIn(key);
    const QDir dir(key);
    finishGroups(dir);
    using WriterFiles::Kind;
    // Listed before the records are read: a group's old contents are kept only once its record
    // is whole, so a file listed here that a running group needs is named by a record read now.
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
