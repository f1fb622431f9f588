#pragma once

#include <archive.h>
#include <archive_entry.h>

// libarchive, loaded the first time a zip is written or read rather than at every start: with
// what it brings along (XML, crypto, ACL and bzip2 libraries) it costs every start a fifth of
// the time it spends loading libraries, for the few actions that pack or unpack a zip.
struct ArchiveLibrary {
    decltype(&::archive_error_string) error_string = nullptr;

    decltype(&::archive_write_new) write_new = nullptr;
    decltype(&::archive_write_set_format_zip) write_set_format_zip = nullptr;
    decltype(&::archive_write_zip_set_compression_deflate) write_zip_set_compression_deflate =
        nullptr;
    decltype(&::archive_write_set_bytes_in_last_block) write_set_bytes_in_last_block = nullptr;
    decltype(&::archive_write_open) write_open = nullptr;
    decltype(&::archive_write_header) write_header = nullptr;
    decltype(&::archive_write_data) write_data = nullptr;
    decltype(&::archive_write_close) write_close = nullptr;
    decltype(&::archive_write_free) write_free = nullptr;

    decltype(&::archive_read_new) read_new = nullptr;
    decltype(&::archive_read_support_format_zip_seekable) read_support_format_zip_seekable =
        nullptr;
    decltype(&::archive_read_open_filename) read_open_filename = nullptr;
    decltype(&::archive_read_next_header) read_next_header = nullptr;
    decltype(&::archive_read_data) read_data = nullptr;
    decltype(&::archive_read_free) read_free = nullptr;

    decltype(&::archive_entry_new) entry_new = nullptr;
    decltype(&::archive_entry_free) entry_free = nullptr;
    decltype(&::archive_entry_pathname_utf8) entry_pathname_utf8 = nullptr;
    decltype(&::archive_entry_set_pathname_utf8) entry_set_pathname_utf8 = nullptr;
    decltype(&::archive_entry_set_filetype) entry_set_filetype = nullptr;
    decltype(&::archive_entry_set_perm) entry_set_perm = nullptr;
    decltype(&::archive_entry_set_size) entry_set_size = nullptr;
    decltype(&::archive_entry_set_mtime) entry_set_mtime = nullptr;
    decltype(&::archive_entry_size) entry_size = nullptr;
    decltype(&::archive_entry_size_is_set) entry_size_is_set = nullptr;

    // Loaded once for the process; null when libarchive cannot be loaded, which the debug log
    // says.
    static const ArchiveLibrary* Get();
};
