/*
 * Answers file questions through QFileInfo and QDir, and splits '/'-separated paths purely as
 * text, without looking at the disk.
 */
#include "IFileUtility.h"

#include "DataRoot.h"

#include <QDir>
#include <QFileInfo>

bool IFileUtility::FileExists(const QString& path) {
    return QFileInfo(path).isFile();
}

double IFileUtility::FileLength(const QString& path) {
    const QFileInfo info(path);
    // -1 is returned for a folder as well as for a missing path.
    return info.isFile() ? static_cast<double>(info.size()) : -1.0;
}

bool IFileUtility::CreateFolder(const QString& path) {
    // The final isDir check makes the result depend on what is on disk afterwards, not only on
    // mkpath's answer.
    return !path.isEmpty() && QDir().mkpath(path) && QFileInfo(path).isDir();
}

QString IFileUtility::CommonApplicationDataFolder() {
    return DataRoot::commonApplicationData();
}

QString IFileUtility::GetFolderPart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b.txt" gives "a", "/x" gives an empty text, and a path without a slash gives an empty
    // text.
    return slash < 0 ? QString() : path.left(slash);
}

QString IFileUtility::GetFileName(const QString& path) {
    // When there is no slash, the index -1 plus one is 0, so the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString IFileUtility::GetExtension(const QString& path) {
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz", ".bashrc" gives "bashrc", and "Makefile" gives an empty text.
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString IFileUtility::ParentFolder(const QString& path) {
    QString trimmed = path;
    // Trailing slashes are trimmed but a lone "/" is kept: "a/b/" gives "a", and "/" gives an
    // empty text.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return GetFolderPart(trimmed);
}
