#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <optional>
#include <utility>

// Name and content of each entry of a zip, in order.
using ZipEntryList = QList<std::pair<QString, QByteArray>>;

// Every entry of the zip, as libarchive reads it back; nothing when it is no whole zip.
inline std::optional<ZipEntryList> ReadZip(const QString& path) {
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    std::optional<ZipEntryList> entries;
    if (archive_read_open_filename(zip, path.toLocal8Bit().constData(), 65536) == ARCHIVE_OK) {
        entries.emplace();
        archive_entry* entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(zip, &entry)) == ARCHIVE_OK) {
            QByteArray content;
            char block[8192];
            la_ssize_t got = 0;
            while ((got = archive_read_data(zip, block, sizeof block)) > 0)
                content.append(block, got);
            if (got < 0)
                status = ARCHIVE_FATAL;
            entries->append({QString::fromUtf8(archive_entry_pathname_utf8(entry)), content});
        }
        if (status != ARCHIVE_EOF)
            entries.reset();
    }
    archive_read_free(zip);
    return entries;
}

// The entries of a zip that must be whole; none when it is not.
inline ZipEntryList ZipEntries(const QString& path) {
    return ReadZip(path).value_or(ZipEntryList());
}

inline QStringList ZipEntryNames(const ZipEntryList& entries) {
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.first);
    return names;
}
