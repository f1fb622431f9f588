#include "MadeFolder.h"

#include <QDir>
#include <QFileInfo>

std::optional<MadeFolder> MadeFolder::Make(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // mkdir refuses a folder that is there already.
    if (!QDir().mkdir(path))
        return std::nullopt;
    const std::optional<FileStamp> made = FileStamp::Of(path, FileStamp::Links::NotFollowed);
    if (!made)
        return std::nullopt;
    return MadeFolder{path, *made};
}

// Its times say nothing: they change with what came and went in it. rmdir refuses one that
// still holds anything.
QString MadeFolder::TakeBack() const {
    const std::optional<FileStamp> now = FileStamp::Of(Path, FileStamp::Links::NotFollowed);
    if (!now)
        return QStringLiteral("'%1' is gone already").arg(Path);
    if (!now->IsSameEntry(Made))
        return QStringLiteral("Left '%1': another folder stands there now").arg(Path);
    if (QDir().rmdir(Path))
        return QStringLiteral("Removed '%1'").arg(Path);
    return QStringLiteral("Left '%1': it could not be removed, as something else stands in it")
        .arg(Path);
}
