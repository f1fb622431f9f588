/*
 * Builds a zip through libarchive's write calls, loaded via ArchiveLibrary, and hands each output
 * chunk to the caller's Output. Open starts a fresh archive, AddEntry writes a header and then
 * streams content in 64 KiB blocks, and Close finishes the archive. Each of these returns false
 * and keeps the reason in m_error. An output failure is latched in take and reported by checked at
 * the next step. release frees the archive with m_discarding set.
 */
#include "ZipWriter.h"

#include "ArchiveLibrary.h"

#include <QIODevice>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kBlockBytes = 64 * 1024;

struct EntryFree {
    const ArchiveLibrary* zip;
    void operator()(archive_entry* entry) const { zip->entry_free(entry); }
};

} // namespace

ZipWriter::ZipWriter(Output output) : m_output(std::move(output)) {}

ZipWriter::~ZipWriter() {
    release();
}

// A failing output is only noted here: libarchive goes on as if it had been written, so that it
// can still end its compressors when it is released; every call after the failure fails.
void ZipWriter::take(const char* data, qint64 size) {
    if (!m_discarding && !m_outputFailed && !m_output(data, size))
        m_outputFailed = true;
}

void ZipWriter::release() {
    if (!m_archive)
        return;
    // This is set before write_free, so bytes libarchive flushes while being freed never reach the
    // output.
    m_discarding = true;
    m_zip->write_free(m_archive);
    m_archive = nullptr;
}

bool ZipWriter::fail(const QString& error) {
    m_error = error;
    return false;
}

bool ZipWriter::checked(int status) {
    if (m_outputFailed)
        return fail(QStringLiteral("the zip could not be written whole"));
    if (status == ARCHIVE_OK)
        return true;
    // m_archive is null before Open and after Close, and then there is no libarchive message to
    // read.
    const char* why = m_archive ? m_zip->error_string(m_archive) : nullptr;
    return fail(why ? QString::fromUtf8(why) : QStringLiteral("the zip was not begun"));
}

bool ZipWriter::Open() {
    release();
    m_outputFailed = false;
    m_discarding = false;
    m_error.clear();
    m_zip = ArchiveLibrary::Get();
    if (!m_zip)
        return fail(QStringLiteral("libarchive could not be loaded"));
    m_archive = m_zip->write_new();
    if (!m_archive)
        return fail(QStringLiteral("no memory for a zip"));
    // The callback always reports the full size as written, even when the output failed; take
    // records the failure instead.
    const auto handOver = [](archive*, void* writer, const void* data, size_t size) -> la_ssize_t {
        static_cast<ZipWriter*>(writer)->take(static_cast<const char*>(data), qint64(size));
        return la_ssize_t(size);
    };
    return checked(m_zip->write_set_format_zip(m_archive)) &&
           checked(m_zip->write_zip_set_compression_deflate(m_archive)) &&
           checked(m_zip->write_set_bytes_in_last_block(m_archive, 1)) &&
           checked(m_zip->write_open(m_archive, this, nullptr, handOver, nullptr));
}

bool ZipWriter::beginEntry(const QString& name, qint64 size, qint64 modifiedSecs) {
    if (!m_archive)
        return checked(ARCHIVE_FATAL);
    // EntryFree frees the entry on every return path of this method.
    const std::unique_ptr<archive_entry, EntryFree> entry(m_zip->entry_new(), EntryFree{m_zip});
    if (!entry)
        return fail(QStringLiteral("no memory for an entry"));
    m_zip->entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
    m_zip->entry_set_filetype(entry.get(), AE_IFREG);
    m_zip->entry_set_perm(entry.get(), 0644);
    m_zip->entry_set_size(entry.get(), size);
    // A negative time leaves the entry's modification time unset.
    if (modifiedSecs >= 0)
        m_zip->entry_set_mtime(entry.get(), modifiedSecs, 0);
    return checked(m_zip->write_header(m_archive, entry.get()));
}

bool ZipWriter::AddEntry(const QString& name, QIODevice& content, qint64 size, qint64 modifiedSecs,
                         const BlockDone& blockDone) {
    if (!beginEntry(name, size, modifiedSecs))
        return false;
    // For example, a size of 150000 is read in blocks of 65536, 65536 and 18928. blockDone sees
    // 65536, 131072 and 150000, and returning false stops the entry.
    for (qint64 written = 0; written < size;) {
        const QByteArray block = content.read(std::min(kBlockBytes, size - written));
        // Content that shrank while it was read would leave the entry short of its size.
        if (block.isEmpty())
            return fail(QStringLiteral("'%1' ended before its %2 bytes").arg(name).arg(size));
        const la_ssize_t put =
            m_zip->write_data(m_archive, block.constData(), size_t(block.size()));
        // A short write counts as fatal. checked reports a latched output failure ahead of it.
        if (!checked(put == la_ssize_t(block.size()) ? ARCHIVE_OK : ARCHIVE_FATAL))
            return false;
        written += block.size();
        if (blockDone && !blockDone(written))
            return fail(QStringLiteral("stopped"));
    }
    return true;
}

bool ZipWriter::Close() {
    if (!m_archive)
        return checked(ARCHIVE_FATAL);
    // Closing flushes the remaining bytes, so an output failure during it shows here. The archive
    // is released either way, and later calls fail until Open.
    const bool whole = checked(m_zip->write_close(m_archive));
    release();
    return whole;
}
