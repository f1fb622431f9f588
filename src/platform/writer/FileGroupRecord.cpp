#include "FileGroupRecord.h"

#include "WriterFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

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

// Whether the name is one the writer gives a file of the kind beside the target.
bool isBeside(const QString& name, const QString& target, WriterFiles::Kind kind) {
    const QString suffix = name.mid(target.size() + 1);
    return name.startsWith(target + QLatin1Char('.')) && !suffix.contains(QLatin1Char('/')) &&
           WriterFiles::kindOf(suffix) == kind;
}

bool isRecordIn(const QString& name, const QStringList& folders) {
    const QFileInfo record(name);
    return folders.contains(record.path()) &&
           WriterFiles::kindOf(record.fileName()) == WriterFiles::Kind::Group;
}

// A recovery removes and renames what a record names: only the writer's own files beside the
// group's files, however the record was damaged.
bool namesOnlyWriterFiles(const FileGroupRecord& record) {
    QStringList folders;
    for (const FileGroupRecord::File& file : record.files) {
        if (!isBeside(file.written, file.target, WriterFiles::Kind::New) ||
            (!file.kept.isEmpty() && !isBeside(file.kept, file.target, WriterFiles::Kind::Old)))
            return false;
        folders.append(QFileInfo(file.target).path());
    }
    return isRecordIn(record.primary, folders) &&
           std::all_of(record.copies.cbegin(), record.copies.cend(),
                       [&folders](const QString& copy) { return isRecordIn(copy, folders); });
}

std::optional<FileGroupRecord> parsed(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.takeFirst() != kHeader || !lines.takeLast().isEmpty() ||
        lines.takeLast() != kEnd)
        return std::nullopt;
    FileGroupRecord record;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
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
    if (record.files.empty() || !namesOnlyWriterFiles(record))
        return std::nullopt;
    return record;
}

} // namespace

QStringList FileGroupRecord::otherFolders() const {
    const QString primaryFolder = QFileInfo(primary).path();
    QStringList folders;
    for (const File& file : files) {
        const QString folder = QFileInfo(file.target).path();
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
