/*
 * Loads libarchive the first time ArchiveLibrary::Get is called and fills an ArchiveLibrary with
 * the addresses of the functions the program uses from it. A function-local static LoadedArchive
 * does the loading once for the process. Its QLibrary is never unloaded, so the pointers handed
 * out stay usable for the rest of the run. When the library or any one of its functions cannot be
 * found, Get gives null and the reason goes to the debug log.
 */
#include "ArchiveLibrary.h"

#include "LibraryFunction.h"
#include "LogSink.h"

#include <QLibrary>

namespace {

// Passed to QLibrary as the version number, so the library's versioned file name is looked for.
constexpr int kMajorVersion = 13;

// The library, for as long as the process runs.
class LoadedArchive {
public:
    LoadedArchive() : m_library(QStringLiteral("archive"), kMajorVersion) {
        using LibraryFunction::resolve;
        QLibrary& l = m_library;
        ArchiveLibrary& f = m_functions;
        // The && chain stops at the first step that fails, so m_functions may be left partly
        // filled; m_loaded alone decides whether any of it is handed out.
        m_loaded =
            l.load() && resolve(l, "archive_error_string", f.error_string) &&
            resolve(l, "archive_write_new", f.write_new) &&
            resolve(l, "archive_write_set_format_zip", f.write_set_format_zip) &&
            resolve(l, "archive_write_zip_set_compression_deflate",
                    f.write_zip_set_compression_deflate) &&
            resolve(l, "archive_write_set_bytes_in_last_block", f.write_set_bytes_in_last_block) &&
            resolve(l, "archive_write_open", f.write_open) &&
            resolve(l, "archive_write_header", f.write_header) &&
            resolve(l, "archive_write_data", f.write_data) &&
            resolve(l, "archive_write_close", f.write_close) &&
            resolve(l, "archive_write_free", f.write_free) &&
            resolve(l, "archive_read_new", f.read_new) &&
            resolve(l, "archive_read_support_format_zip_seekable",
                    f.read_support_format_zip_seekable) &&
            resolve(l, "archive_read_open_filename", f.read_open_filename) &&
            resolve(l, "archive_read_next_header", f.read_next_header) &&
            resolve(l, "archive_read_data", f.read_data) &&
            resolve(l, "archive_read_free", f.read_free) &&
            resolve(l, "archive_entry_new", f.entry_new) &&
            resolve(l, "archive_entry_free", f.entry_free) &&
            resolve(l, "archive_entry_pathname_utf8", f.entry_pathname_utf8) &&
            resolve(l, "archive_entry_set_pathname_utf8", f.entry_set_pathname_utf8) &&
            resolve(l, "archive_entry_set_filetype", f.entry_set_filetype) &&
            resolve(l, "archive_entry_set_perm", f.entry_set_perm) &&
            resolve(l, "archive_entry_set_size", f.entry_set_size) &&
            resolve(l, "archive_entry_set_mtime", f.entry_set_mtime) &&
            resolve(l, "archive_entry_size", f.entry_size) &&
            resolve(l, "archive_entry_size_is_set", f.entry_size_is_set);
        if (!m_loaded)
            LogSink::Write(QStringLiteral("libarchive could not be loaded: ") +
                           m_library.errorString());
    }

    // Null unless every function resolved, so callers never see a partly filled table.
    const ArchiveLibrary* Functions() const { return m_loaded ? &m_functions : nullptr; }

private:
    QLibrary m_library;
    ArchiveLibrary m_functions;
    bool m_loaded = false;
};

} // namespace

const ArchiveLibrary* ArchiveLibrary::Get() {
    static const LoadedArchive loaded;
    return loaded.Functions();
}
