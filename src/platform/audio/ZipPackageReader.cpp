/*
 * Reads a zip package through libarchive in two passes. Open walks every header once and records
 * each entry's name and declared size; it rejects empty or repeated names, unset or negative
 * sizes, and totals past 1 GiB. Content and Unpack each reopen the file, walk to the named entry
 * again and check that its size still matches the recorded one. Content reads a small entry whole
 * into memory, while Unpack streams one in 64 KiB blocks into a FileReplacement. Both look entries
 * up in m_entries, so they find nothing until Open has succeeded.
 */
#include "ZipPackageReader.h"

#include "ArchiveLibrary.h"
#include "FileReplacement.h"

#include <QFile>
#include <QSet>

#include <memory>

namespace {

// Declared sizes are not trusted beyond what a cart's audio can need: the sizes of all its
// entries together stay within this.
constexpr qint64 kMaxPackageBytes = qint64(1) << 30;
// 65536 bytes, used both as libarchive's read block size and as Unpack's buffer size.
constexpr qsizetype kBlockBytes = qsizetype(1) << 16;

// The library, once a package is open: opening one loads it.
const ArchiveLibrary& zip() {
    // Every caller runs only after openPackage has seen Get() return non-null, so the dereference
    // does not meet a null pointer.
    return *ArchiveLibrary::Get();
}

struct ArchiveFree {
    // unique_ptr skips its deleter for a null pointer, so a failed read_new never reaches
    // read_free.
    void operator()(archive* package) const { zip().read_free(package); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// The package opened at its central directory, which names every entry and its size; none when
// libarchive cannot be loaded.
Archive openPackage(const QString& path) {
    if (!ArchiveLibrary::Get())
        return {};
    // If any later setup step fails, returning {} destroys package, which frees the half-opened
    // archive through ArchiveFree.
    Archive package(zip().read_new());
    if (!package || zip().read_support_format_zip_seekable(package.get()) != ARCHIVE_OK ||
        zip().read_open_filename(package.get(), QFile::encodeName(path).constData(),
                                 size_t(kBlockBytes)) != ARCHIVE_OK)
        return {};
    return package;
}

QString nameOf(archive_entry* entry) {
    const char* name = zip().entry_pathname_utf8(entry);
    return name ? QString::fromUtf8(name) : QString();
}

// Moves the package on to the named entry; false when it is not there or its size is not the
// one checked.
bool seek(archive* package, const QString& name, qint64 size) {
    archive_entry* entry = nullptr;
    // Headers are read in order from the start of the archive; both the end of the archive and a
    // read error end the loop and give false.
    while (zip().read_next_header(package, &entry) == ARCHIVE_OK) {
        if (nameOf(entry) == name)
            return zip().entry_size_is_set(entry) && zip().entry_size(entry) == size;
    }
    return false;
}

QString problemOf(archive* package) {
    const char* text = zip().error_string(package);
    // Used when libarchive reports no text for the error.
    return text ? QString::fromUtf8(text) : QStringLiteral("the package cannot be read");
}

} // namespace

ZipPackageReader::ZipPackageReader(QString path) : m_path(std::move(path)) {}

bool ZipPackageReader::Open() {
    // Cleared first so that a failed Open leaves nothing from an earlier one; entries are gathered
    // locally and moved in only on success.
    m_entries.clear();
    const Archive package = openPackage(m_path);
    if (!package)
        return false;
    QList<Entry> entries;
    QSet<QString> names;
    qint64 total = 0;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = zip().read_next_header(package.get(), &entry)) == ARCHIVE_OK) {
        const QString name = nameOf(entry);
        if (name.isEmpty() || names.contains(name) || !zip().entry_size_is_set(entry))
            return false;
        const qint64 size = zip().entry_size(entry);
        // Two entries of 600 MiB give a total of 1200 MiB, which passes 1024 MiB, so the package
        // is refused at the second entry.
        total += size;
        if (size < 0 || total > kMaxPackageBytes)
            return false;
        names.insert(name);
        entries.append({name, size});
    }
    // Any status other than end of archive refuses the whole package, even after headers that were
    // all valid.
    if (status != ARCHIVE_EOF)
        return false;
    m_entries = std::move(entries);
    return true;
}

// Names are unique after Open, so the first match is the only one.
const ZipPackageReader::Entry* ZipPackageReader::find(const QString& name) const {
    for (const Entry& entry : m_entries) {
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

std::optional<QByteArray> ZipPackageReader::Content(const QString& name, qint64 maxBytes) const {
    const Entry* entry = find(name);
    // The limit is checked before reopening, so an oversized entry costs no read.
    if (!entry || entry->Size > maxBytes)
        return std::nullopt;
    const Archive package = openPackage(m_path);
    if (!package || !seek(package.get(), name, entry->Size))
        return std::nullopt;
    // One byte more than declared shows a content that is longer.
    QByteArray content(qsizetype(entry->Size) + 1, Qt::Uninitialized);
    qsizetype read = 0;
    for (;;) {
        const la_ssize_t got =
            zip().read_data(package.get(), content.data() + read, size_t(content.size() - read));
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        read += qsizetype(got);
        // Filling the spare byte means the entry holds more than declared; with a declared size of
        // 10, the buffer holds 11 and an eleventh byte refuses it.
        if (read == content.size())
            return std::nullopt;
    }
    // Content shorter than declared is refused as well.
    if (read != entry->Size)
        return std::nullopt;
    // Drops the spare byte, leaving exactly the declared size.
    content.truncate(read);
    return content;
}

bool ZipPackageReader::Unpack(const QString& name, const QString& file, QString* error) const {
    // The replacement lives only for this call.
    FileReplacement replacement;
    return Unpack(name, replacement, file, error);
}

bool ZipPackageReader::Unpack(const QString& name, FileReplacement& into, const QString& file,
                              QString* error) const {
    const auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const Entry* entry = find(name);
    if (!entry)
        return failed(QStringLiteral("'%1' holds no entry '%2'").arg(m_path, name));
    const Archive package = openPackage(m_path);
    // The file no longer agrees with the entry list that Open read.
    if (!package || !seek(package.get(), name, entry->Size))
        return failed(QStringLiteral("'%1' changed since it was opened").arg(m_path));
    qint64 left = entry->Size;
    // One buffer is reused for every read, and each block is copied out into its own array.
    QByteArray buffer(kBlockBytes, Qt::Uninitialized);
    const FileReplacement::NextBlock next = [&](QString& why) -> std::optional<QByteArray> {
        const la_ssize_t got = zip().read_data(package.get(), buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            why = problemOf(package.get());
            return std::nullopt;
        }
        // With a declared size of 100000, blocks of 65536 and 34464 bring left to 0, and a
        // following 0 gives an empty block. Any further data exceeds left, and a 0 with bytes
        // still left means the content was cut.
        if (got > left || (got == 0 && left > 0)) {
            why =
                QStringLiteral("'%1' in '%2' does not hold the size it declares").arg(name, m_path);
            return std::nullopt;
        }
        left -= got;
        return QByteArray(buffer.constData(), qsizetype(got));
    };
    // Commits only after add succeeds; on either failure, the replacement's error text goes to
    // error.
    return (into.add(file, next) && into.commit()) || failed(into.errorString());
}
