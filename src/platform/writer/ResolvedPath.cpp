/*
 * Turns a path into a whole path with links resolved, even where the file or some of its folders
 * do not exist yet. of() asks realpath first; when that fails it follows a link at the end by
 * hand, at most kMostLinks times, and then resolves the longest leading part that exists and keeps
 * the rest as written. ofName() resolves only the folder, so a link at the last name stays itself,
 * and leadsThrough() walks a chain of links by ofName to see whether it passes a given name.
 */
#include "ResolvedPath.h"

#include "FileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <optional>

#include <climits>
#include <unistd.h>

namespace ResolvedPath {
namespace {

constexpr int kMostLinks = 40; // as many as the system follows in one path

std::optional<QString> real(const QString& path) {
    char* resolved = ::realpath(FileWrite::systemName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString found = QFile::decodeName(resolved);
    std::free(resolved);
    return found;
}

// What the link at the path names, as a whole path; nothing when no link stands there.
std::optional<QString> linkTarget(const QString& path) {
    char target[PATH_MAX];
    const ssize_t size = ::readlink(FileWrite::systemName(path).constData(), target, sizeof target);
    // A size that fills the buffer may be a name cut off, so it is refused like no link at all.
    if (size <= 0 || size == ssize_t(sizeof target))
        return std::nullopt;
    const QString named = QFile::decodeName(QByteArray(target, size));
    // A relative target is read from the link's own folder.
    return QDir::isAbsolutePath(named) ? named : QFileInfo(path).path() + QLatin1Char('/') + named;
}

// The part that exists resolved, the rest as written.
QString resolvedAsFarAsItExists(const QString& absolute) {
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Tries the longest leading part first: for /a/b/c where only /a exists, n=2 fails, n=1 gives
    // the real /a, and the result is /a/b/c; at n=0 the root always resolves.
    for (qsizetype n = parts.size() - 1; n >= 0; --n) {
        const std::optional<QString> existing =
            real(QLatin1Char('/') + parts.first(n).join(QLatin1Char('/')));
        if (existing)
            return QDir::cleanPath(*existing + QLatin1Char('/') +
                                   parts.sliced(n).join(QLatin1Char('/')));
    }
    return QDir::cleanPath(absolute);
}

QString absoluteOf(const QString& path) {
    return QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
}

} // namespace

QString of(const QString& path) {
    if (path.isEmpty())
        return path;
    QString absolute = absoluteOf(path);
    for (int links = 0; links < kMostLinks; ++links) {
        // realpath fails when a link at the end leads nowhere, so that link is followed here
        // before trying again.
        if (const std::optional<QString> whole = real(absolute))
            return *whole;
        const std::optional<QString> target = linkTarget(absolute);
        if (!target)
            break;
        absolute = *target;
    }
    return resolvedAsFarAsItExists(absolute);
}

QString ofName(const QString& path) {
    if (path.isEmpty())
        return path;
    const QString absolute = absoluteOf(path);
    const QString name = QFileInfo(absolute).fileName();
    // "." and ".." name a folder through the folder: nothing there is a name of its own.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return of(path);
    const QString folder = of(QFileInfo(absolute).path());
    // Keeps the root from giving a double slash.
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

bool leadsThrough(const QString& path, const QString& name) {
    const QString passed = ofName(name);
    QString at = ofName(path);
    for (int links = 0; links < kMostLinks; ++links) {
        // Checked before each step, so the path itself counts as leading through the name.
        if (at == passed)
            return true;
        const std::optional<QString> next = linkTarget(at);
        if (!next)
            return false;
        at = ofName(*next);
    }
    // A chain longer than kMostLinks counts as not leading through it.
    return false;
}

} // namespace ResolvedPath
