#include "SupportFilePacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

constexpr qint64 kBlockSize = 64 * 1024;

struct ArchiveFree {
    void operator()(archive* package) const { archive_write_free(package); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// libarchive hands its output here; a short write stops the packing.
la_ssize_t writeTo(archive*, void* file, const void* data, size_t size) {
    const qint64 written =
        static_cast<QSaveFile*>(file)->write(static_cast<const char*>(data), qint64(size));
    return written == qint64(size) ? la_ssize_t(size) : -1;
}

} // namespace

void SupportFilePacker::AddFile(const QString& path) {
    m_items.append({uniqueName(QFileInfo(path).fileName()), path, {}});
}

void SupportFilePacker::AddText(const QString& entryName, const QByteArray& content) {
    m_items.append({uniqueName(entryName), {}, content});
}

QString SupportFilePacker::uniqueName(const QString& name) {
    QString unique = name;
    for (int n = 2; m_entryNames.contains(unique, Qt::CaseInsensitive); ++n) {
        const QFileInfo info(name);
        unique = info.completeBaseName() + QStringLiteral(" (%1)").arg(n) +
                 (info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    }
    m_entryNames.append(unique);
    return unique;
}

SupportFilePacker::Result SupportFilePacker::Pack(const QString& zipPath,
                                                  const Progress& progress) {
    m_error.clear();
    qint64 total = 0;
    for (const Item& item : m_items)
        total += item.path.isEmpty() ? item.content.size() : QFileInfo(item.path).size();
    qint64 done = 0;
    const auto cancelled = [&] {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        return progress && progress(percent);
    };

    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    QSaveFile file(zipPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Cannot write '%1': %2").arg(zipPath, file.errorString());
        return Result::Failed;
    }
    const std::unique_ptr<archive, ArchiveFree> package(archive_write_new());
    const auto fail = [&](const QString& why) {
        m_error = why;
        file.cancelWriting();
        return Result::Failed;
    };
    const auto libraryError = [&] {
        const char* why = archive_error_string(package.get());
        return fail(QStringLiteral("Cannot write '%1': %2")
                        .arg(zipPath, why ? QString::fromUtf8(why) : file.errorString()));
    };
    if (archive_write_set_format_zip(package.get()) != ARCHIVE_OK ||
        archive_write_zip_set_compression_deflate(package.get()) != ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(package.get(), 1) != ARCHIVE_OK ||
        archive_write_open(package.get(), &file, nullptr, writeTo, nullptr) != ARCHIVE_OK)
        return libraryError();

    for (const Item& item : m_items) {
        if (cancelled()) {
            file.cancelWriting();
            return Result::Cancelled;
        }
        QFile source(item.path);
        if (!item.path.isEmpty() && !source.open(QIODevice::ReadOnly))
            return fail(
                QStringLiteral("Cannot read '%1': %2").arg(item.path, source.errorString()));
        const qint64 size = item.path.isEmpty() ? item.content.size() : source.size();
        m_currentEntry = item.entryName;
        m_currentEntryPercent = 0;
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname_utf8(entry.get(), item.entryName.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), size);
        if (!item.path.isEmpty())
            archive_entry_set_mtime(entry.get(),
                                    QFileInfo(item.path).lastModified().toSecsSinceEpoch(), 0);
        if (archive_write_header(package.get(), entry.get()) != ARCHIVE_OK)
            return libraryError();
        for (qint64 written = 0; written < size;) {
            const QByteArray block = item.path.isEmpty()
                                         ? item.content.mid(written, kBlockSize)
                                         : source.read(std::min(kBlockSize, size - written));
            // A file that shrank while it was packed would leave the entry short of its size.
            if (block.isEmpty())
                return fail(QStringLiteral("Cannot read '%1': it changed while it was packed")
                                .arg(item.path));
            if (archive_write_data(package.get(), block.constData(), size_t(block.size())) !=
                la_ssize_t(block.size()))
                return libraryError();
            written += block.size();
            done += block.size();
            m_currentEntryPercent = int(written * 100 / size);
            if (cancelled()) {
                file.cancelWriting();
                return Result::Cancelled;
            }
        }
    }
    if (archive_write_close(package.get()) != ARCHIVE_OK)
        return libraryError();
    if (!file.commit())
        return fail(QStringLiteral("Cannot write '%1': %2").arg(zipPath, file.errorString()));
    if (progress)
        progress(100);
    return Result::Packed;
}
