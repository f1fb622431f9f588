#include "StartTrace.h"

#include "FileChangeLock.h"
#include "FileStamp.h"
#include "bwGeneral.h"

#include <QFile>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace StartTrace {

namespace {

// The file or folder standing at a path, not one a link there points to.
std::optional<FileStamp> stampOf(const QString& path) {
    return FileStamp::Of(path, FileStamp::Links::NotFollowed);
}

struct Made {
    std::function<QString()> undo;
};

struct Trace {
    bool active = false;
    std::vector<Made> made;
};

Trace& trace() {
    static Trace t;
    return t;
}

// Removes the file while it is still the one the start made, as the start left it.
QString removeIfStill(const QString& path, const FileStamp& made) {
    const std::optional<FileStamp> now = stampOf(path);
    if (!now)
        return QStringLiteral("'%1' is gone already").arg(path);
    if (!now->IsUnchangedFrom(made))
        return QStringLiteral("Left '%1': it changed after the start made it").arg(path);
    if (QFile::remove(path))
        return QStringLiteral("Removed '%1'").arg(path);
    return QStringLiteral("Left '%1': it could not be removed").arg(path);
}

// The writer's lock beside a file goes only while nobody else holds it: a process that locked
// it would otherwise hold a lock that the next one, on a new lock file, does not see.
void noteLock(const QString& path) {
    const QString lockFile = FileChangeLock::lockFileName(path);
    if (!trace().active)
        return;
    if (const std::optional<FileStamp> identity = stampOf(lockFile))
        NoteUndo([path, lockFile, made = *identity] {
            const FileChangeLock lock(path);
            if (!lock.isHeld())
                return QStringLiteral("Left '%1': another process holds it").arg(lockFile);
            return removeIfStill(lockFile, made);
        });
}

void notePath(const QString& path) {
    if (!trace().active)
        return;
    if (const std::optional<FileStamp> identity = stampOf(path))
        NoteUndo([path, made = *identity] { return removeIfStill(path, made); });
}

} // namespace

void Begin() {
    trace() = Trace{true, {}};
}

bool MakeFolder(const QString& path, std::optional<MadeFolder>* made) {
    const std::optional<MadeFolder> folder = MadeFolder::Make(path);
    if (folder)
        NoteUndo([folder = *folder] { return folder.TakeBack(); });
    if (made)
        *made = folder;
    return !path.isEmpty() && QFileInfo(path).isDir();
}

NewFile::NewFile(QString path)
    : m_path(std::move(path)), m_fileExisted(QFileInfo::exists(m_path)),
      m_lockExisted(QFileInfo::exists(FileChangeLock::lockFileName(m_path))) {}

void NewFile::NoteMade() const {
    // The lock is noted first, so that it is taken back after its file.
    if (!m_lockExisted)
        noteLock(m_path);
    if (!m_fileExisted)
        notePath(m_path);
}

void NoteUndo(std::function<QString()> undo) {
    if (trace().active)
        trace().made.push_back({std::move(undo)});
}

void Keep() {
    trace() = Trace{};
}

void TakeBack() {
    std::vector<Made> made = std::move(trace().made);
    trace() = Trace{};
    if (made.empty())
        return;
    bwGeneral::WriteDebugLog(QStringLiteral("Taking back what the refused start made"),
                             bwGeneral::dbmNormal, bwGeneral::bwIndent);
    for (auto item = made.rbegin(); item != made.rend(); ++item)
        bwGeneral::WriteDebugLog(item->undo());
    bwGeneral::WriteDebugLog(QStringLiteral("Taken back"), bwGeneral::dbmNormal,
                             bwGeneral::bwOutdent);
}

} // namespace StartTrace
