#include "SupportFilePacker.h"

#include "FileWrite.h"
#include "ZipWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file is read, and never through a link: the opening of a named pipe would
// wait for a writer for good, a device may never end, and a link may lead anywhere.
bool openRegularFile(QFile& file, const QString& path, QString& error) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    const int why = errno;
    if (fd >= 0 && !file.isOpen())
        ::close(fd);
    error = QStringLiteral("Cannot read '%1': %2")
                .arg(path, (fd >= 0 || why == ELOOP) && !regular
                               ? QStringLiteral("it is not a regular file")
                               : FileWrite::errorText(why));
    return false;
}

} // namespace

void SupportFilePacker::AddFile(const QString& path, const QString& entryName) {
    m_items.append(
        {uniqueName(entryName.isEmpty() ? QFileInfo(path).fileName() : entryName), path, {}});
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

SupportFilePacker::Result SupportFilePacker::failed(const QString& error) {
    m_error = error;
    return Result::Failed;
}

SupportFilePacker::Result SupportFilePacker::Pack(const QString& zipPath,
                                                  const Progress& progress) {
    m_error.clear();
    qint64 total = 0;
    for (const Item& item : m_items)
        total += item.path.isEmpty() ? item.content.size() : QFileInfo(item.path).size();
    qint64 done = 0;
    bool cancelled = false;
    const auto carryOn = [&] {
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        cancelled = progress && progress(percent);
        return !cancelled;
    };

    QDir().mkpath(QFileInfo(zipPath).absolutePath());
    // Declared before the zip, so that the zip is released first whatever ends the packing:
    // the unfinished file then goes without being committed.
    const auto cannotWrite = [&](const QString& why) {
        return failed(QStringLiteral("Cannot write '%1': %2").arg(zipPath, why));
    };
    QSaveFile file(zipPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cannotWrite(file.errorString());
    // Written straight to the file's descriptor, so that a failing write keeps the system's own
    // reason (a full disk), which the file object's buffer would lose.
    int writeError = 0;
    ZipWriter zip([&file, &writeError](const char* data, qint64 size) {
        return FileWrite::writeAll(file.handle(), QByteArray::fromRawData(data, size),
                                   &writeError) == size;
    });
    const auto zipFailed = [&] {
        return cannotWrite(writeError != 0 ? FileWrite::errorText(writeError) : zip.ErrorString());
    };
    if (!zip.Open())
        return zipFailed();

    for (const Item& item : m_items) {
        if (!carryOn())
            return Result::Cancelled;
        QFile source;
        QBuffer text;
        text.setData(item.content);
        QIODevice* content = &text;
        if (!item.path.isEmpty()) {
            QString error;
            if (!openRegularFile(source, item.path, error))
                return failed(error);
            content = &source;
        } else {
            text.open(QIODevice::ReadOnly);
        }
        const qint64 size = content->size();
        const qint64 modified =
            item.path.isEmpty()
                ? -1
                : source.fileTime(QFileDevice::FileModificationTime).toSecsSinceEpoch();
        m_currentEntry = item.entryName;
        m_currentEntryPercent = 0;
        const qint64 doneBefore = done;
        const bool added =
            zip.AddEntry(item.entryName, *content, size, modified, [&](qint64 written) {
                done = doneBefore + written;
                m_currentEntryPercent = int(written * 100 / size);
                return carryOn();
            });
        if (cancelled)
            return Result::Cancelled;
        if (!added)
            return zipFailed();
    }
    if (!zip.Close())
        return zipFailed();
    // A disk may take the data and refuse it only when it is synced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return cannotWrite(FileWrite::errorText(errno));
    if (!file.commit())
        return cannotWrite(file.errorString());
    if (progress)
        progress(100);
    return Result::Packed;
}
