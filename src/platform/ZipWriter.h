#pragma once

#include <QString>

#include <functional>

class QIODevice;
struct archive;
struct ArchiveLibrary;

// A zip of deflated entries, written through libarchive block by block to an output of the
// caller's, so that no entry needs to be held whole. Whatever stops a zip half-way (a failing
// output, a cancel), the archive is released with its output discarding what it still hands
// over: only so can it end the compressor of its last entry and free it.
class ZipWriter {
public:
    // Takes the zip's bytes as they come; false when not all of them could be written.
    using Output = std::function<bool(const char* data, qint64 size)>;
    // After each block of an entry, with the bytes of it written so far; false stops the zip.
    using BlockDone = std::function<bool(qint64 written)>;

    explicit ZipWriter(Output output);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool Open();
    // An entry of that size read from the device in blocks (with its modification time, seconds
    // since 1970, when given). A device that gives less than the size fails the zip.
    bool AddEntry(const QString& name, QIODevice& content, qint64 size, qint64 modifiedSecs = -1,
                  const BlockDone& blockDone = {});
    // Ends the last entry and writes the zip's directory.
    bool Close();
    // Why the last call failed.
    const QString& ErrorString() const { return m_error; }

private:
    void take(const char* data, qint64 size);
    bool beginEntry(const QString& name, qint64 size, qint64 modifiedSecs);
    bool checked(int status);
    bool fail(const QString& error);
    void release();

    Output m_output;
    const ArchiveLibrary* m_zip = nullptr;
    archive* m_archive = nullptr;
    bool m_outputFailed = false;
    bool m_discarding = false;
    QString m_error;
};
