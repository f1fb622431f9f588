#include "CartAudioUsers.h"

#include "FileWrite.h"
#include "ResolvedPath.h"
#include "cCartCatalogue.h"

#include <QDir>
#include <QMap>
#include <QSet>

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
    QMap<QString, QStringList> usersOf;
    catalogue.ForEachCartFile([&](const QString& reference, const QString& file) {
        if (file.isEmpty() || rewritten.contains(reference))
            return;
        const QString path = pathIn(audioFolder, file);
        // Only a link, or the name itself reached by another path, can lead through a name:
        // every other cart costs one look at its file.
        if (!lastParts.contains(lastPart(path))) {
            const std::optional<struct stat> standing = standingAt(path);
            if (!standing || !S_ISLNK(standing->st_mode))
                return;
        }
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
