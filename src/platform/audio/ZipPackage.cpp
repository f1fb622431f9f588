/*
 * Writes a zip package into a replacement file, which is committed over the path only when every
 * entry, the archive's close and the sync all succeed. Each entry comes from a file on disk or
 * from content held in memory. Any failure writes one log line naming the path and returns false.
 */
#include "ZipPackage.h"

#include "FileReplacement.h"
#include "FileWrite.h"
#include "LogSink.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QFile>

namespace ZipPackage {
namespace {

bool addEntry(ZipWriter& zip, const Entry& entry, QString& error) {
    QFile file(entry.File);
    QBuffer bytes;
    bytes.setData(entry.Content);
    // An empty File name means the entry's Content is written instead.
    QIODevice& content = entry.File.isEmpty() ? static_cast<QIODevice&>(bytes) : file;
    if (!content.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read '%1': %2").arg(entry.File, file.errorString());
        return false;
    }
    if (zip.AddEntry(entry.Name, content, content.size()))
        return true;
    error = zip.ErrorString();
    return false;
}

} // namespace

bool Write(const QString& path, const Entries& entries) {
    FileReplacement replacement;
    const int fd = replacement.addOpen(path);
    QString error = replacement.errorString();
    int writeError = 0;
    // A short write returns false to the writer and leaves the errno in writeError.
    ZipWriter zip([fd, &writeError](const char* data, qint64 size) {
        return FileWrite::writeAll(fd, QByteArray::fromRawData(data, size), &writeError) == size;
    });
    bool made = fd >= 0 && zip.Open();
    for (const Entry& entry : entries)
        made = made && addEntry(zip, entry, error);
    made = made && zip.Close();
    if (fd >= 0) {
        const int closeError = FileWrite::syncAndClose(fd);
        // An error from writing takes precedence over one from closing.
        writeError = writeError != 0 ? writeError : closeError;
    }
    if (made && writeError == 0 && replacement.commit())
        return true;
    // A write error comes first, then any error already recorded, then the archive's, then the
    // replacement's own, such as a failed commit.
    if (writeError != 0)
        error = FileWrite::errorText(writeError);
    else if (error.isEmpty())
        error = zip.ErrorString().isEmpty() ? replacement.errorString() : zip.ErrorString();
    LogSink::Write(QStringLiteral("Cannot make the package '%1': %2").arg(path, error));
    return false;
}

} // namespace ZipPackage
