#include "ZipPackage.h"

#include "FileReplacement.h"
#include "LogSink.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace ZipPackage {
namespace {

struct ArchiveFree {
    void operator()(archive* package) const { archive_write_free(package); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

la_ssize_t appendTo(archive*, void* bytes, const void* data, size_t size) {
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return la_ssize_t(size);
}

bool addEntry(archive* package, const QString& name, const QByteArray& content) {
    const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), content.size());
    return archive_write_header(package, entry.get()) == ARCHIVE_OK &&
           archive_write_data(package, content.constData(), size_t(content.size())) ==
               la_ssize_t(content.size());
}

} // namespace

bool Write(const QString& path, const Entries& entries) {
    QByteArray bytes;
    const std::unique_ptr<archive, ArchiveFree> package(archive_write_new());
    bool made = package && archive_write_set_format_zip(package.get()) == ARCHIVE_OK &&
                archive_write_zip_set_compression_deflate(package.get()) == ARCHIVE_OK &&
                archive_write_set_bytes_in_last_block(package.get(), 1) == ARCHIVE_OK &&
                archive_write_open(package.get(), &bytes, nullptr, appendTo, nullptr) == ARCHIVE_OK;
    for (const auto& [name, content] : entries)
        made = made && addEntry(package.get(), name, content);
    made = made && archive_write_close(package.get()) == ARCHIVE_OK;
    if (!made) {
        const char* why = package ? archive_error_string(package.get()) : nullptr;
        LogSink::Write(QStringLiteral("Cannot make the package '%1': %2")
                           .arg(path, why ? QString::fromUtf8(why) : QStringLiteral("no memory")));
        return false;
    }
    QString error;
    if (FileReplacement::write(path, bytes, &error))
        return true;
    LogSink::Write(error);
    return false;
}

} // namespace ZipPackage
