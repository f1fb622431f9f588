#include "CartAudioUsers.h"

#include "FileWrite.h"
#include "ResolvedPath.h"
#include "cCartCatalogue.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <dirent.h>
#include <sys/stat.h>

namespace CartAudioUsers {
namespace {

std::optional<struct stat> standingAt(const QString& path) {
    struct stat named {};
    if (::lstat(FileWrite::systemName(path).constData(), &named) != 0)
        return std::nullopt;
    return named;
}

QString lastPart(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isLink(const QString& path) {
    const std::optional<struct stat> standing = standingAt(path);
    return standing && S_ISLNK(standing->st_mode);
}

// The links among the folder's names, in one read of the folder: most carts' files are bare
// names there, and a look at each of a station's carts one by one would cost far more.
QSet<QString> linksIn(const QString& folder) {
    QSet<QString> links;
    DIR* const listing = ::opendir(FileWrite::systemName(folder).constData());
    if (!listing)
        return links;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (entry->d_type == DT_LNK ||
            (entry->d_type == DT_UNKNOWN && isLink(folder + QLatin1Char('/') + name)))
            links.insert(name);
    }
    ::closedir(listing);
    return links;
}

} // namespace

QString pathIn(const QString& audioFolder, const QString& file) {
    if (file.isEmpty() || QDir::isAbsolutePath(file))
        return file;
    return audioFolder + QLatin1Char('/') + file;
}

QString refusal(const cCartCatalogue& catalogue, const QString& audioFolder,
                const QStringList& names, const QStringList& rewritten) {
    QStringList there;
    QSet<QString> lastParts;
    for (const QString& name : names) {
        if (!standingAt(name))
            continue; // what is not there yet leaves nobody's audio
        there.append(name);
        lastParts.insert(lastPart(name));
    }
    if (there.isEmpty())
        return QString();
    const QSet<QString> linksInTheStore = linksIn(audioFolder);
    QMap<QString, QStringList> usersOf;
    catalogue.ForEachCartFile([&](const QString& reference, const QString& file) {
        if (file.isEmpty() || rewritten.contains(reference))
            return;
        // Only a link, or the name itself reached by another path, can lead through a name.
        const bool bare = !file.contains(QLatin1Char('/'));
        if (!lastParts.contains(lastPart(file)) &&
            !(bare ? linksInTheStore.contains(file) : isLink(pathIn(audioFolder, file))))
            return;
        const QString path = pathIn(audioFolder, file);
        for (const QString& name : there) {
            if (ResolvedPath::leadsThrough(path, name))
                usersOf[name].append(QStringLiteral("%1 ('%2')").arg(reference, file));
        }
    });
    QStringList reasons;
    for (auto it = usersOf.cbegin(); it != usersOf.cend(); ++it) {
        reasons.append(QStringLiteral("'%1' is also the audio of %2 %3")
                           .arg(lastPart(it.key()),
                                it->size() == 1 ? QStringLiteral("cart") : QStringLiteral("carts"),
                                it->join(QStringLiteral(", "))));
    }
    return reasons.join(QStringLiteral("; "));
}

} // namespace CartAudioUsers
