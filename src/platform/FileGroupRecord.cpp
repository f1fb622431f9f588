/*
 * Writes and reads a file group record as text: a header line, a primary line, one copy line per
 * copy, one file line per file with its target, written and kept paths, then an end line. Paths
 * are percent-encoded, so lines split cleanly on blanks and line ends. read refuses a record over
 * 1 MiB, and parsed refuses any unknown line, a missing primary or a record with no file.
 */
#include "FileGroupRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

const QByteArray kHeader = QByteArrayLiteral("tavrin file group 1");
const QByteArray kEnd = QByteArrayLiteral("end");
constexpr qint64 kLargestRecord = 1 << 20;

// A path as the system names it, in characters that never hold a blank or a line end.
QByteArray pathText(const QString& path) {
    return QFile::encodeName(path).toPercentEncoding();
}

QString pathFrom(const QByteArray& text) {
    return QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

std::optional<FileGroupRecord> parsed(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // Text that ends in a line end splits with an empty last item, so the header, the end line and
    // that empty item make three items at least. The first takeLast removes the empty item and the
    // second removes the end line.
    if (lines.size() < 3 || lines.takeFirst() != kHeader || !lines.takeLast().isEmpty() ||
        lines.takeLast() != kEnd)
        return std::nullopt;
    FileGroupRecord record;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        // A dash as the third path stands for an empty kept path, as text() writes it.
        if (words.size() == 2 && words[0] == "primary")
            record.primary = pathFrom(words[1]);
        else if (words.size() == 2 && words[0] == "copy")
            record.copies.append(pathFrom(words[1]));
        else if (words.size() == 4 && words[0] == "file")
            record.files.push_back({pathFrom(words[1]), pathFrom(words[2]),
                                    words[3] == "-" ? QString() : pathFrom(words[3])});
        else
            return std::nullopt;
    }
    if (record.primary.isEmpty() || record.files.empty())
        return std::nullopt;
    return record;
}

} // namespace

QStringList FileGroupRecord::otherFolders() const {
    const QString primaryFolder = QFileInfo(primary).path();
    QStringList folders;
    for (const File& file : files) {
        const QString folder = QFileInfo(file.target).path();
        // Each other folder is listed once, in the order the files first name it.
        if (folder != primaryFolder && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QByteArray FileGroupRecord::text() const {
    QByteArray text = kHeader + '\n';
    text += "primary " + pathText(primary) + '\n';
    for (const QString& copy : copies)
        text += "copy " + pathText(copy) + '\n';
    for (const File& file : files)
        text += "file " + pathText(file.target) + ' ' + pathText(file.written) + ' ' +
                (file.kept.isEmpty() ? QByteArray("-") : pathText(file.kept)) + '\n';
    return text + kEnd + '\n';
}

std::optional<FileGroupRecord> FileGroupRecord::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestRecord)
        return std::nullopt;
    return parsed(file.readAll());
}
