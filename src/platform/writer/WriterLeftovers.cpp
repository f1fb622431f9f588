#include "WriterLeftovers.h"

#include "FileGroupCommit.h"
#include "FileGroupRecord.h"
#include "LogSink.h"
#include "ResolvedPath.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <vector>

namespace WriterLeftovers {
namespace {

using Folder = FileGroupRecord::Folder;
using Made = FileGroupRecord::Made;

struct Owned {
    Folder folder;
    QString path; // as the program reaches it
};

std::mutex& ownedGuard() {
    static std::mutex guard;
    return guard;
}

// Known by what each folder is: the same folder reached by another path (a second mount, moved
// with the data root), or on its disk under another device number, is the same folder of the
// program's.
std::vector<Owned>& ownedFolders() {
    static std::vector<Owned> folders;
    return folders;
}

void own(const QString& path) {
    const std::optional<Folder> folder = Folder::at(path);
    if (!folder)
        return;
    const std::lock_guard lock(ownedGuard());
    std::vector<Owned>& owned = ownedFolders();
    const auto known = std::find_if(owned.begin(), owned.end(), [&folder](const Owned& each) {
        return each.folder.isNowAt(*folder);
    });
    if (known != owned.end())
        *known = {*folder, path};
    else
        owned.push_back({*folder, path});
}

std::optional<QString> ownedAt(const Folder& folder) {
    std::vector<Owned> owned;
    {
        const std::lock_guard lock(ownedGuard());
        owned = ownedFolders();
    }
    // Still there: a folder moved or unmounted since is not where the program reaches it now.
    const auto known = std::find_if(owned.cbegin(), owned.cend(), [&folder](const Owned& each) {
        return folder.isNowAt(each.folder) && Folder::at(each.path) == each.folder;
    });
    return known != owned.cend() ? std::make_optional(known->path) : std::nullopt;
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
// A file is known by the name the writer gave it, which no other file has, and by what it is
// (inode and birth, which a restart that numbers its disk anew keeps), never by how the record
// spelt its folder's path: a record written through another path to the folder names the same
// files.
class NeededByGroups {
public:
    explicit NeededByGroups(const QDir& folder) {
        for (const QString& path : filesOf(folder, {WriterFiles::Kind::Group})) {
            const FileGroupReading reading = FileGroupRecord::read(path);
            for (const QString& named : reading.named)
                m_names.insert(QFileInfo(named).fileName());
            m_made.insert(m_made.end(), reading.namedMade.cbegin(), reading.namedMade.cend());
        }
    }

    bool contains(const QString& path) const {
        if (m_names.contains(QFileInfo(path).fileName()))
            return true;
        const std::optional<Made> made = Made::at(path);
        return made && std::any_of(m_made.cbegin(), m_made.cend(), [&made](const Made& named) {
                   // An earlier record kept no birth: its inode alone keeps the file.
                   return named.inode == made->inode &&
                          (named.bornNs == 0 || named.bornNs == made->bornNs);
               });
    }

private:
    QSet<QString> m_names;
    std::vector<Made> m_made;
};

// The links the writer kept in the folder (the link at a file's name that a group replaced).
QStringList keptLinksIn(const QDir& folder) {
    QStringList found;
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (entry.isSymLink() && WriterFiles::kindOf(entry.fileName()) == WriterFiles::Kind::Old)
            found.append(entry.filePath());
    }
    return found;
}

// No lock is held on a kept link: its writer holds the new content of the same id until its
// record names the link, so that a link neither held that way nor named is a stopped save's.
void clearKeptLinksIn(const QDir& folder) {
    for (const QString& link : keptLinksIn(folder)) {
        WriterFiles::Held newContent;
        const WriterFiles::Use use =
            WriterFiles::take(WriterFiles::withIdOf(link, WriterFiles::Kind::New), newContent);
        if (use == WriterFiles::Use::InUse || use == WriterFiles::Use::Unknown ||
            NeededByGroups(folder).contains(link))
            continue;
        if (QFile::remove(link))
            LogSink::Write(QStringLiteral("Removed what a stopped save left: ") + link);
    }
}

} // namespace

void clearIn(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QString key = ResolvedPath::of(folder);
    own(key);
    const QDir dir(key);
    for (const QString& record : filesOf(dir, {WriterFiles::Kind::Group}))
        FileGroupCommit::recover(record, ownedAt);
    using WriterFiles::Kind;
    // Listed before the records are read: a group keeps its old contents held until its record
    // is whole, so a file listed here that a running group needs is held or named by a record
    // read now.
    const QStringList candidates = filesOf(dir, {Kind::New, Kind::Old, Kind::Work});
    const NeededByGroups needed(dir);
    for (const QString& path : candidates) {
        WriterFiles::Held held;
        if (needed.contains(path) || WriterFiles::take(path, held) != WriterFiles::Use::Left)
            continue;
        if (QFile::remove(path))
            LogSink::Write(QStringLiteral("Removed what a stopped save left: ") + path);
    }
    clearKeptLinksIn(dir);
}

} // namespace WriterLeftovers
