#include "FileGroupRecord.h"

#include "FileStamp.h"
#include "ResolvedPath.h"
#include "WriterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <algorithm>

namespace {

using File = FileGroupRecord::File;
using Made = FileGroupRecord::Made;

const QByteArray kHeader = QByteArrayLiteral("tavrin file group 2");
const QByteArray kEnd = QByteArrayLiteral("end\n");
constexpr qint64 kLargestRecord = 1 << 20;

// A plain file's stamp as the record keeps it; nothing for anything else.
std::optional<Made> madeOf(const std::optional<FileStamp>& stamp) {
    if (!stamp || stamp->Type != FileStamp::Kind::File)
        return std::nullopt;
    return Made{stamp->Device, stamp->Inode, stamp->Size, stamp->ModifiedNs};
}

// A path as the system names it, in characters that never hold a blank or a line end.
QByteArray pathText(const QString& path) {
    return QFile::encodeName(path).toPercentEncoding();
}

QString pathFrom(const QByteArray& text) {
    return QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

// A name the record gives, in its folder's resolved form: a record written through a link (or
// by an earlier writer, which kept the form its caller gave) names the files that its group's
// folders hold, however the clear-up reaches them. A link at the name itself is not followed:
// the writer never makes one.
QString inResolvedFolder(const QString& path) {
    const QFileInfo named(path);
    return QDir(ResolvedPath::of(named.path())).filePath(named.fileName());
}

void resolve(FileGroupRecord& record) {
    record.primary = inResolvedFolder(record.primary);
    for (QString& copy : record.copies)
        copy = inResolvedFolder(copy);
    for (File& file : record.files) {
        file.target = inResolvedFolder(file.target);
        file.written = inResolvedFolder(file.written);
        if (!file.kept.isEmpty())
            file.kept = inResolvedFolder(file.kept);
    }
}

bool namesAWholePath(const FileGroupRecord& record) {
    const auto whole = [](const QString& path) { return QFileInfo(path).isAbsolute(); };
    return std::all_of(record.copies.cbegin(), record.copies.cend(), whole) &&
           std::all_of(record.files.cbegin(), record.files.cend(),
                       [&whole](const File& file) {
                           return whole(file.target) && whole(file.written) &&
                                  (file.kept.isEmpty() || whole(file.kept));
                       }) &&
           whole(record.primary);
}

QByteArray madeText(const std::optional<Made>& made) {
    if (!made)
        return QByteArrayLiteral("-");
    return QByteArray::number(made->device) + ':' + QByteArray::number(made->inode) + ':' +
           QByteArray::number(made->size) + ':' + QByteArray::number(made->modifiedNs);
}

// False when the text is neither "-" nor a stamp.
bool madeFrom(const QByteArray& text, std::optional<Made>& made) {
    made.reset();
    if (text == "-")
        return true;
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 4)
        return false;
    bool ok[4] = {};
    made = Made{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]),
                parts[2].toLongLong(&ok[2]), parts[3].toLongLong(&ok[3])};
    return ok[0] && ok[1] && ok[2] && ok[3];
}

// Whether the name is one the writer gives a file of the kind beside the target.
bool isBeside(const QString& name, const QString& target, WriterFiles::Kind kind) {
    const QString suffix = name.mid(target.size() + 1);
    return name.startsWith(target + QLatin1Char('.')) && !suffix.contains(QLatin1Char('/')) &&
           WriterFiles::kindOf(suffix) == kind;
}

bool isRecordName(const QString& path) {
    return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
}

std::optional<File> fileFrom(const QList<QByteArray>& words) {
    if (words.size() != 7)
        return std::nullopt;
    File file{pathFrom(words[1]),
              pathFrom(words[2]),
              words[3] == "-" ? QString() : pathFrom(words[3]),
              {},
              {},
              {}};
    std::optional<Made> written;
    if (!madeFrom(words[4], written) || !written || !madeFrom(words[5], file.oldMade) ||
        !madeFrom(words[6], file.keptMade))
        return std::nullopt;
    file.writtenMade = *written;
    return file;
}

// A recovery renames and removes what a record names: only the writer's own files beside the
// group's files, and only in folders that hold a record of the group, however the record was
// damaged or whoever put it there.
QString refusalOf(const FileGroupRecord& record) {
    QSet<QString> targets;
    for (const File& file : record.files) {
        if (targets.contains(file.target))
            return QStringLiteral("it names '%1' twice").arg(file.target);
        targets.insert(file.target);
        if (!isBeside(file.written, file.target, WriterFiles::Kind::New) ||
            (!file.kept.isEmpty() && !isBeside(file.kept, file.target, WriterFiles::Kind::Old)))
            return QStringLiteral("it names a file beside '%1' that the writer does not make")
                .arg(file.target);
        if (file.kept.isEmpty() != !file.oldMade || file.kept.isEmpty() != !file.keptMade)
            return QStringLiteral("it does not say what '%1' was").arg(file.target);
    }
    QStringList recordFolders;
    for (const QString& path : QStringList(record.primary) + record.copies) {
        const QString folder = QFileInfo(path).path();
        if (!isRecordName(path) || recordFolders.contains(folder))
            return QStringLiteral("'%1' is not a record of its own folder").arg(path);
        recordFolders.append(folder);
    }
    QStringList fileFolders;
    for (const File& file : record.files) {
        if (const QString folder = QFileInfo(file.target).path(); !fileFolders.contains(folder))
            fileFolders.append(folder);
    }
    recordFolders.sort();
    fileFolders.sort();
    if (recordFolders != fileFolders)
        return QStringLiteral("its records lie in other folders than its files");
    return QString();
}

FileGroupReading parsed(const QByteArray& text) {
    if (!text.endsWith('\n' + kEnd))
        return {}; // cut short while it was written
    QList<QByteArray> lines = text.chopped(kEnd.size()).split('\n');
    lines.removeLast(); // after the last line end
    if (lines.isEmpty() || lines.takeFirst() != kHeader)
        return {std::nullopt, QStringLiteral("it is no record of this version of the writer")};
    FileGroupRecord record;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        std::optional<File> file;
        if (words.size() == 2 && words[0] == "primary" && record.primary.isEmpty())
            record.primary = pathFrom(words[1]);
        else if (words.size() == 2 && words[0] == "copy")
            record.copies.append(pathFrom(words[1]));
        else if (words[0] == "file" && (file = fileFrom(words)))
            record.files.push_back(std::move(*file));
        else
            return {std::nullopt, QStringLiteral("it holds a line that no record holds")};
    }
    if (record.files.empty() || record.primary.isEmpty())
        return {std::nullopt, QStringLiteral("it names no files")};
    if (!namesAWholePath(record))
        return {std::nullopt, QStringLiteral("it names a file not by its whole path")};
    resolve(record);
    if (QString refusal = refusalOf(record); !refusal.isEmpty())
        return {std::nullopt, std::move(refusal)};
    return {std::move(record), QString()};
}

} // namespace

std::optional<Made> Made::at(const QString& path) {
    return madeOf(FileStamp::Of(path, FileStamp::Links::NotFollowed));
}

std::optional<Made> Made::ofOpen(int fd) {
    return madeOf(FileStamp::OfOpen(fd));
}

QStringList FileGroupRecord::folders() const {
    QStringList found{QFileInfo(primary).path()};
    for (const File& file : files) {
        const QString folder = QFileInfo(file.target).path();
        if (!found.contains(folder))
            found.append(folder);
    }
    return found;
}

QStringList FileGroupRecord::otherFolders() const {
    return folders().mid(1);
}

QByteArray FileGroupRecord::text() const {
    QByteArray text = kHeader + '\n';
    text += "primary " + pathText(primary) + '\n';
    for (const QString& copy : copies)
        text += "copy " + pathText(copy) + '\n';
    for (const File& file : files)
        text += "file " + pathText(file.target) + ' ' + pathText(file.written) + ' ' +
                (file.kept.isEmpty() ? QByteArray("-") : pathText(file.kept)) + ' ' +
                madeText(file.writtenMade) + ' ' + madeText(file.oldMade) + ' ' +
                madeText(file.keptMade) + '\n';
    return text + kEnd;
}

FileGroupReading FileGroupRecord::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kLargestRecord)
        return {std::nullopt, QStringLiteral("it is too large to be a record")};
    return parsed(file.readAll());
}
