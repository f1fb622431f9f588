/*
 * Writes a file group's record as text and reads it back, refusing any record it cannot trust. The
 * text is a header line, one "primary" line, "copy", "file" and "drop" lines, a signature line and
 * a closing "end" line. Paths are written percent-encoded and stamps as colon-joined numbers, so
 * every line splits on blanks. read caps the size, then parsed checks the end line, the header,
 * the signature and each line. It then checks for whole paths and applies refusalOf's rules. A
 * refused reading still carries the names, stamps and targets the text gives, so a caller can say
 * what was left.
 */
#include "FileGroupRecord.h"

#include "FileStamp.h"
#include "FileSystemIdentity.h"
#include "RecordKey.h"
#include "WriterFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <algorithm>

namespace {

using File = FileGroupRecord::File;
using Made = FileGroupRecord::Made;

// The header picks the layout: this one is signed and stamps carry six numbers.
const QByteArray kHeader = QByteArrayLiteral("tavrin file group 3");
// The earlier writer's records, unsigned and with shorter stamps: read only for what they name.
const QByteArray kUnsignedHeader = QByteArrayLiteral("tavrin file group 2");
// The signature line starts with this prefix; kEnd is the last line, and a text without it counts
// as cut short.
const QByteArray kSigned = QByteArrayLiteral("signed ");
const QByteArray kEnd = QByteArrayLiteral("end\n");
// A name dropped as it stands; an earlier record's "drop" named where a link there led.
const QByteArray kDropName = QByteArrayLiteral("drop-name");
// 1 << 20 is 1048576 bytes; read refuses any larger file before reading it.
constexpr qint64 kLargestRecord = 1 << 20;
constexpr qsizetype kStampFields = 6;
constexpr qsizetype kUnsignedStampFields = 4;

// A plain file's or a link's stamp as the record keeps it; nothing for anything else. A link is
// stamped itself: a save renames and removes names, never what a link there leads to.
std::optional<Made> madeOf(const std::optional<FileStamp>& stamp) {
    // Only plain files and links get a stamp; a folder or any other kind, or no stamp at all,
    // gives nothing.
    if (!stamp || (stamp->Type != FileStamp::Kind::File && stamp->Type != FileStamp::Kind::Link))
        return std::nullopt;
    // The order here is the order madeText writes and madeFrom reads: device, inode, size,
    // modified, changed, born.
    return Made{stamp->Device,     stamp->Inode,     stamp->Size,
                stamp->ModifiedNs, stamp->ChangedNs, stamp->BornNs};
}

// A path as the system names it, in characters that never hold a blank or a line end.
QByteArray pathText(const QString& path) {
    // encodeName gives the system's bytes and percent-encoding escapes blanks and line ends, so
    // "/d/a b" is written as "/d/a%20b" and stays one word.
    return QFile::encodeName(path).toPercentEncoding();
}

QString pathFrom(const QByteArray& text) {
    return QFile::decodeName(QByteArray::fromPercentEncoding(text));
}

bool namesAWholePath(const FileGroupRecord& record) {
    // A relative path in any field makes the whole record unreadable, whatever the current folder
    // is.
    const auto whole = [](const QString& path) { return QFileInfo(path).isAbsolute(); };
    return std::all_of(
               record.dropped.cbegin(), record.dropped.cend(),
               [&whole](const FileGroupRecord::Dropped& drop) { return whole(drop.path); }) &&
           std::all_of(record.copies.cbegin(), record.copies.cend(),
                       [&whole](const FileGroupRecord::Copy& copy) { return whole(copy.path); }) &&
           std::all_of(record.files.cbegin(), record.files.cend(),
                       [&whole](const File& file) {
                           return whole(file.target) && whole(file.written) &&
                                  (file.kept.isEmpty() || whole(file.kept));
                       }) &&
           whole(record.primary);
}

// "-" stands for no stamp; otherwise six numbers joined by ':'. Device and inode are cast to
// qint64, so one above 2^63 is written negative and the quint64 cast in madeFrom restores it.
QByteArray madeText(const std::optional<Made>& made) {
    if (!made)
        return QByteArrayLiteral("-");
    QByteArrayList numbers;
    for (const qint64 number : {qint64(made->device), qint64(made->inode), made->size,
                                made->modifiedNs, made->changedNs, made->bornNs})
        numbers.append(QByteArray::number(number));
    return numbers.join(':');
}

// The numbers of a stamp, or nothing when the text holds another count of numbers.
std::optional<QList<qint64>> numbersFrom(const QByteArray& text, qsizetype count) {
    const QByteArrayList parts = text.split(':');
    // A stamp with too few or too many numbers fails, as does any part toLongLong rejects (not a
    // number, or out of range).
    if (parts.size() != count)
        return std::nullopt;
    QList<qint64> numbers;
    for (const QByteArray& part : parts) {
        bool ok = false;
        numbers.append(part.toLongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

// False when the text is neither "-" nor a stamp of that many numbers.
bool madeFrom(const QByteArray& text, qsizetype fields, std::optional<Made>& made) {
    made.reset();
    if (text == "-")
        return true;
    const std::optional<QList<qint64>> numbers = numbersFrom(text, fields);
    if (!numbers)
        return false;
    const QList<qint64>& n = *numbers;
    // Four numbers fill device, inode, size and modified time; with four-field stamps the change
    // and birth times keep the values Made's initializer gives them.
    made = Made{quint64(n[0]), quint64(n[1]), n[2], n[3]};
    if (fields == kStampFields) {
        made->changedNs = n[4];
        made->bornNs = n[5];
    }
    return true;
}

QByteArray folderText(const std::optional<FileGroupRecord::Folder>& folder) {
    if (!folder)
        return QByteArrayLiteral("-");
    // The identity takes all 64 bits: it is written as the signed number it reads back as.
    return QByteArray::number(folder->device) + ':' + QByteArray::number(folder->inode) + ':' +
           QByteArray::number(folder->bornNs) + ':' +
           QByteArray::number(qint64(folder->fileSystem));
}

// An earlier record names a folder without its file system's identity.
bool folderFrom(const QByteArray& text, std::optional<FileGroupRecord::Folder>& folder) {
    folder.reset();
    if (text == "-")
        return true;
    // Four numbers are the current form. Three are a folder named without its file system's
    // identity, which gets 0, a value isNowAt treats as unknown.
    std::optional<QList<qint64>> numbers = numbersFrom(text, 4);
    if (!numbers && (numbers = numbersFrom(text, 3)))
        numbers->append(0);
    if (numbers) {
        const QList<qint64>& n = *numbers;
        folder = FileGroupRecord::Folder{quint64(n[0]), quint64(n[1]), n[2], quint64(n[3])};
    }
    return numbers.has_value();
}

// Whether the name is one the writer gives a file of the kind beside the target.
bool isBeside(const QString& name, const QString& target, WriterFiles::Kind kind) {
    // For target "/d/a.txt", a name "/d/a.txt.x" gives suffix "x". A '/' in the suffix would put
    // the file in another folder, so it fails, and kindOf must then give the asked kind.
    const QString suffix = name.mid(target.size() + 1);
    return name.startsWith(target + QLatin1Char('.')) && !suffix.contains(QLatin1Char('/')) &&
           WriterFiles::kindOf(suffix) == kind;
}

bool isRecordName(const QString& path) {
    return WriterFiles::kindOf(QFileInfo(path).fileName()) == WriterFiles::Kind::Group;
}

std::optional<File> fileFrom(const QList<QByteArray>& words, qsizetype stampFields) {
    // The hash of the new content follows in a record that keeps one.
    const bool hashed = stampFields == kStampFields && words.size() == 8 &&
                        ContentHash::kindOf(words[7]).has_value();
    if (words.size() != 7 && !hashed)
        return std::nullopt;
    // Words 1 to 3 are target, written and kept, with "-" for no kept file; the stamps fill in
    // below.
    File file{pathFrom(words[1]),
              pathFrom(words[2]),
              words[3] == "-" ? QString() : pathFrom(words[3]),
              {},
              {},
              {},
              {},
              {}};
    std::optional<Made> written;
    // The written file must have a stamp; the old and kept stamps may be "-".
    if (!madeFrom(words[4], stampFields, written) || !written ||
        !madeFrom(words[5], stampFields, file.oldMade) ||
        !madeFrom(words[6], stampFields, file.keptMade))
        return std::nullopt;
    file.writtenMade = *written;
    if (hashed)
        file.writtenHash = words[7];
    return file;
}

// A recovery renames and removes what a record names: only the writer's own files beside the
// group's files, and only in folders that hold a record of the group, however the record was
// damaged or whoever put it there.
QString refusalOf(const FileGroupRecord& record) {
    // A target named twice is refused, since two files would race for one place.
    QSet<QString> targets;
    for (const File& file : record.files) {
        if (targets.contains(file.target))
            return QStringLiteral("it names '%1' twice").arg(file.target);
        targets.insert(file.target);
        if (!isBeside(file.written, file.target, WriterFiles::Kind::New) ||
            (!file.kept.isEmpty() && !isBeside(file.kept, file.target, WriterFiles::Kind::Old)))
            return QStringLiteral("it names a file beside '%1' that the writer does not make")
                .arg(file.target);
        // A kept name, an old stamp and a kept stamp come all together or not at all.
        if (file.kept.isEmpty() != !file.oldMade || file.kept.isEmpty() != !file.keptMade)
            return QStringLiteral("it does not say what '%1' was").arg(file.target);
    }
    QStringList recordFolders;
    // Each record path must have a record's name, and no two may share a folder.
    for (const QString& path : record.records()) {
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
    for (const FileGroupRecord::Dropped& drop : record.dropped) {
        if (drop.byName && !record.unfitDrop(drop.path).isEmpty())
            return QStringLiteral("it drops '%1', which is no file of its own beside its files")
                .arg(drop.path);
    }
    recordFolders.sort();
    fileFolders.sort();
    // Sorting lets the lists compare as sets: every folder holding files must hold a record of the
    // group, and no record may lie elsewhere.
    if (recordFolders != fileFolders)
        return QStringLiteral("its records lie in other folders than its files");
    return QString();
}

// Why a record whose lines end with its signature is not to be acted on: empty when this
// installation signed what stands above that line.
QString unsignedWhy(const QByteArray& text, QList<QByteArray>& lines) {
    // The signature is the last line before "end"; taking it off keeps recordFrom from seeing it
    // as a record line.
    const QByteArray signature = lines.isEmpty() ? QByteArray() : lines.takeLast();
    // The text is body, signature, '\n', "end\n", so dropping kEnd, the signature and one line end
    // leaves exactly what text() signed, its trailing line end included.
    const QByteArray body = text.left(text.size() - kEnd.size() - signature.size() - 1);
    QString keyless;
    const std::optional<QByteArray> expected = RecordKey::sign(body, &keyless);
    // Without a key nothing can be checked, and the reason from RecordKey is passed on.
    if (!expected)
        return QStringLiteral("its signature cannot be checked: ") + keyless;
    // The signature must be the prefix followed by what signing the body gives now.
    if (!signature.startsWith(kSigned) || signature.mid(kSigned.size()) != *expected)
        return QStringLiteral("this installation did not sign it (its key is '%1')")
            .arg(RecordKey::keyFile());
    return QString();
}

// A copy names the folder it went into by what the folder is; an earlier record's copy, written
// before copies did, by its path alone.
std::optional<FileGroupRecord::Copy> copyFrom(const QList<QByteArray>& words, bool current) {
    // Two words are a copy named by path alone, taken in either layout; three are taken only in
    // the signed layout and only with a folder that parses.
    FileGroupRecord::Copy copy{words.size() > 1 ? pathFrom(words[1]) : QString(), {}};
    if (words.size() == 2 || (current && words.size() == 3 && folderFrom(words[2], copy.folder)))
        return copy;
    return std::nullopt;
}

// The record the lines make up, or nothing when a line is none that a record holds.
std::optional<FileGroupRecord> recordFrom(const QList<QByteArray>& lines, bool current) {
    const qsizetype stampFields = current ? kStampFields : kUnsignedStampFields;
    FileGroupRecord record;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        std::optional<File> file;
        std::optional<FileGroupRecord::Copy> copy;
        std::optional<Made> made;
        // A second "primary" line fails this test and falls through to refuse the whole record; in
        // the signed layout the primary also names its folder.
        if (words[0] == "primary" && record.primary.isEmpty() &&
            words.size() == (current ? 3 : 2) &&
            (!current || folderFrom(words[2], record.primaryFolder)))
            record.primary = pathFrom(words[1]);
        else if (words[0] == "copy" && (copy = copyFrom(words, current)))
            record.copies.push_back(std::move(*copy));
        else if (words[0] == "file" && (file = fileFrom(words, stampFields)))
            record.files.push_back(std::move(*file));
        else if (current && (words[0] == "drop" || words[0] == kDropName) && words.size() == 3 &&
                 madeFrom(words[2], stampFields, made) && made)
            record.dropped.push_back({pathFrom(words[1]), *made, words[0] == kDropName});
        else
            return std::nullopt;
    }
    return record;
}

QStringList namedBy(const FileGroupRecord& record) {
    // Per file, the written name then the kept one, the same order madeBy follows for stamps.
    QStringList named;
    for (const File& file : record.files) {
        named.append(file.written);
        if (!file.kept.isEmpty())
            named.append(file.kept);
    }
    return named;
}

std::vector<Made> madeBy(const FileGroupRecord& record) {
    std::vector<Made> made;
    for (const File& file : record.files) {
        made.push_back(file.writtenMade);
        if (file.keptMade)
            made.push_back(*file.keptMade);
    }
    return made;
}

FileGroupReading parsed(const QByteArray& text) {
    // An empty reading with no refusal means cut short; callers remove such a record and leave
    // files untouched.
    if (!text.endsWith('\n' + kEnd))
        return {}; // cut short while it was written
    QList<QByteArray> lines = text.chopped(kEnd.size()).split('\n');
    // Splitting after the final line end leaves an empty last element.
    lines.removeLast(); // after the last line end
    const QByteArray header = lines.isEmpty() ? QByteArray() : lines.takeFirst();
    const bool current = header == kHeader;
    if (!current && header != kUnsignedHeader)
        return {std::nullopt,
                QStringLiteral("it is no record of this version of the writer"),
                {},
                {},
                {}};
    // A record in the earlier layout is always refused, but still parsed so its named files can be
    // reported.
    const QString unsignedBecause =
        current ? unsignedWhy(text, lines)
                : QStringLiteral("an earlier version of the writer wrote it, unsigned");
    std::optional<FileGroupRecord> record = recordFrom(lines, current);
    if (!record)
        return {std::nullopt, QStringLiteral("it holds a line that no record holds"), {}, {}, {}};
    // A record needs a primary and at least one file.
    if (record->files.empty() || record->primary.isEmpty())
        return {std::nullopt, QStringLiteral("it names no files"), {}, {}, {}};
    if (!namesAWholePath(*record))
        return {std::nullopt, QStringLiteral("it names a file not by its whole path"), {}, {}, {}};
    QStringList named = namedBy(*record);
    std::vector<Made> made = madeBy(*record);
    QStringList targets = record->targets();
    // A signature that fails is reported ahead of any rule refusalOf would break.
    QString refusal = unsignedBecause.isEmpty() ? refusalOf(*record) : unsignedBecause;
    // Even refused, the reading keeps what the text names, so the notice can list the files
    // involved.
    if (!refusal.isEmpty())
        return {std::nullopt, std::move(refusal), std::move(named), std::move(made),
                std::move(targets)};
    return {std::move(record), QString(), std::move(named), std::move(made), std::move(targets)};
}

} // namespace

std::optional<Made> Made::at(const QString& path) {
    return madeOf(FileStamp::Of(path, FileStamp::Links::NotFollowed));
}

std::optional<Made> Made::ofOpen(int fd) {
    return madeOf(FileStamp::OfOpen(fd));
}

// Identity, birth, size and modification time must match exactly; the change time may only have
// moved forward, as making a hard link to the file moves it.
bool Made::holdsWhatItHeld(const Made& stamped) const {
    return device == stamped.device && inode == stamped.inode && bornNs == stamped.bornNs &&
           size == stamped.size && modifiedNs == stamped.modifiedNs &&
           changedNs >= stamped.changedNs;
}

std::optional<FileGroupRecord::Folder> FileGroupRecord::Folder::at(const QString& path) {
    const std::optional<FileStamp> stamp = FileStamp::Of(path);
    // Only a folder yields a stamp here; a file or missing path gives nothing.
    if (!stamp || stamp->Type != FileStamp::Kind::Folder)
        return std::nullopt;
    return Folder{stamp->Device, stamp->Inode, stamp->BornNs,
                  FileSystemIdentity::of(path, stamp->Device)};
}

bool FileGroupRecord::Folder::isNowAt(const Folder& now) const {
    // Inode and birth time must match. Where both sides know the file system's identity it
    // decides, so a share mounted again under another device number still matches. Otherwise the
    // device must match, or a nonzero birth time is taken as enough.
    if (inode != now.inode || bornNs != now.bornNs)
        return false;
    if (fileSystem != 0 && now.fileSystem != 0)
        return fileSystem == now.fileSystem;
    return device == now.device || bornNs != 0;
}

QStringList FileGroupRecord::folders() const {
    // The primary's folder comes first, so otherFolders drops it with mid(1).
    QStringList found{QFileInfo(primary).path()};
    for (const File& file : files) {
        const QString folder = QFileInfo(file.target).path();
        if (!found.contains(folder))
            found.append(folder);
    }
    return found;
}

QString FileGroupRecord::unfitDrop(const QString& path) const {
    const auto isTarget = [&path](const File& file) { return file.target == path; };
    // A dropped name must not be a target, not be a writer's file, and must lie in a folder of the
    // group's targets.
    if (std::any_of(files.cbegin(), files.cend(), isTarget))
        return QStringLiteral("it is a file the save replaces");
    if (WriterFiles::kindOf(QFileInfo(path).fileName()))
        return QStringLiteral("it is a file of the writer's own");
    const auto inFolder = [folder = QFileInfo(path).path()](const File& file) {
        return QFileInfo(file.target).path() == folder;
    };
    if (!std::any_of(files.cbegin(), files.cend(), inFolder))
        return QStringLiteral("it lies in no folder of the files the save replaces");
    return QString();
}

QStringList FileGroupRecord::otherFolders() const {
    return folders().mid(1);
}

QStringList FileGroupRecord::records() const {
    QStringList paths{primary};
    for (const Copy& copy : copies)
        paths.append(copy.path);
    return paths;
}

QStringList FileGroupRecord::targets() const {
    QStringList paths;
    for (const File& file : files)
        paths.append(file.target);
    return paths;
}

QByteArray FileGroupRecord::text() const {
    // Each line ends with '\n', and the signature covers every line above it.
    QByteArray text = kHeader + '\n';
    text += "primary " + pathText(primary) + ' ' + folderText(primaryFolder) + '\n';
    for (const Copy& copy : copies)
        text += "copy " + pathText(copy.path) + ' ' + folderText(copy.folder) + '\n';
    for (const File& file : files)
        text += "file " + pathText(file.target) + ' ' + pathText(file.written) + ' ' +
                (file.kept.isEmpty() ? QByteArray("-") : pathText(file.kept)) + ' ' +
                madeText(file.writtenMade) + ' ' + madeText(file.oldMade) + ' ' +
                madeText(file.keptMade) +
                (file.writtenHash.isEmpty() ? QByteArray() : ' ' + file.writtenHash) + '\n';
    for (const Dropped& drop : dropped)
        text += (drop.byName ? kDropName : QByteArrayLiteral("drop")) + ' ' + pathText(drop.path) +
                ' ' + madeText(drop.made) + '\n';
    // Where signing gives nothing, "-" is written in its place.
    return text + kSigned + RecordKey::sign(text).value_or("-") + '\n' + kEnd;
}

FileGroupReading FileGroupRecord::read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty reading as one cut short.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.size() > kLargestRecord)
        return {std::nullopt, QStringLiteral("it is too large to be a record"), {}, {}, {}};
    return parsed(file.readAll());
}
