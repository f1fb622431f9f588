/*
 * Reads and writes delimited text files in which optional "#" header lines (key, colon, value)
 * carry the software, format version, separator, date and field names, followed by one record per
 * line. An object holds at most one open QFile and tracks whether it is open for reading or for
 * writing. CreateFile, AppendFile or OpenFile must succeed before the write or read calls.
 * CloseFile, which the destructor also runs, releases the file and resets all header state.
 * Writing goes through EncodeField and writeLine (Latin-1 bytes ending in CRLF), reading goes
 * through readLine and SplitRecord, and SplitRecord's quoting rules undo EncodeField's.
 */
#include "cCSVFile.h"

#include "Clock.h"
#include "CodePage.h"
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QLocale>

namespace {

// Serves both as the quoting character when encoding and as the character stripped from quoted
// field names.
const QString kQuote = QStringLiteral("\"");
// Restored by reset, so a file read without a "Separator" header is split on commas.
const QString kDefaultSeparator = QStringLiteral(",");

// Blanks only: a tab separator survives its header line.
QString trimBlanks(const QString& text) {
    // Walks inward from both ends over spaces only, so "  \t " yields "\t"; an all-blank text
    // yields an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}
// A file longer than this many bytes counts as already headed when appended to.
constexpr qint64 kContentPresentBytes = 20;

} // namespace

// reset gives the default separator and a one-element empty field list, which NumberFields still
// reports as zero fields.
cCSVFile::cCSVFile() {
    reset();
}

// Closing here means an object going out of scope releases its file.
cCSVFile::~cCSVFile() {
    CloseFile();
}

// Leaves m_file alone: CloseFile releases the file before calling this, and the open methods call
// it before assigning a new one.
void cCSVFile::reset() {
    m_filename.clear();
    m_formatVersion.clear();
    m_software.clear();
    m_dateCreated.clear();
    m_fieldNamesLine.clear();
    m_separator = kDefaultSeparator;
    // One empty name rather than an empty list; NumberFields reads m_fieldNamesLine, not this
    // list, to report zero.
    m_fieldNames = QStringList{QString()};
    m_unknownHeaders.clear();
    m_fileMode = fmNone;
    m_contentPresent = false;
}

// Any index out of range, negatives included, gives an empty string; index 0 with no field line
// gives the empty placeholder.
QString cCSVFile::FieldName(int index) const {
    if (index < 0 || index >= m_fieldNames.size())
        return QString();
    return m_fieldNames.at(index);
}

// Counts fields only once a field-name line is known, otherwise 0 despite the placeholder entry.
int cCSVFile::NumberFields() const {
    return m_fieldNamesLine.isEmpty() ? 0 : static_cast<int>(m_fieldNames.size());
}

// The first case-insensitive match wins, so with both "Time" and "TIME" present the lower index is
// returned.
int cCSVFile::GetFieldIndex(const QString& fieldName) const {
    if (fieldName.isEmpty())
        return -1;
    for (int i = 0; i < m_fieldNames.size(); ++i) {
        if (m_fieldNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Finds the name's position in the header's field list and takes that position from the record; an
// unknown name or a record too short for the column gives an empty string.
QString cCSVFile::GetFieldFromRecordData(const QString& fieldName,
                                         const QStringList& fieldData) const {
    if (fieldName.isEmpty() || fieldData.isEmpty())
        return QString();
    const int index = GetFieldIndex(fieldName);
    if (index < 0 || index >= fieldData.size())
        return QString();
    return fieldData.at(index);
}

// Pads the text out to an "hh:mm:ss.hh" form before TextToSeconds; an empty or missing field gives
// 0.
float cCSVFile::GetFieldAsTimeFromRecordData(const QString& fieldName,
                                             const QStringList& fieldData) const {
    QString text = GetFieldFromRecordData(fieldName, fieldData);
    if (text.isEmpty())
        return 0.0f;
    // "12'05.5" becomes "12:05.5" here, then gains a "0" and an hour part: "00:12:05.50".
    text.replace(QLatin1Char('\''), QLatin1Char(':'));
    // Text without a colon is read as plain seconds in the C locale, so the decimal point is a dot
    // whatever the system locale.
    if (!text.contains(QLatin1Char(':'))) {
        const double seconds = QLocale::c().toDouble(text.trimmed());
        text = IDateTimeUtility::SecondsToText(seconds, IDateTimeUtility::fmtHundredths);
    }
    if (text.size() >= 2 && text.at(text.size() - 2) == QLatin1Char('.'))
        text += QLatin1Char('0'); // one digit of tenths: ".5" is ".50"
    // Text with no dot three places from its end gets ".00", so "12:05" becomes "12:05.00".
    if (text.size() < 3 || text.at(text.size() - 3) != QLatin1Char('.'))
        text += QStringLiteral(".00");
    // The two padding steps run in order, so a 5-character "05.50" becomes "00:05.50" and then
    // "00:00:05.50", while an 8-character text gets one "00:".
    if (text.size() == 5)
        text.prepend(QStringLiteral("00:"));
    if (text.size() == 8)
        text.prepend(QStringLiteral("00:"));
    return static_cast<float>(IGeneralUtility::TextToSeconds(text, 1));
}

// Only opens the file; WriteHeader and WriteFields write the header lines after it.
int cCSVFile::CreateFile(const QString& filename, bool overwrite, const QString& formatVersion,
                         const QString& separator) {
    if (filename.isEmpty())
        return csvInvalidParameter;
    if (m_fileMode != fmNone)
        return csvAlreadyOpen;
    reset();
    // An existing file is left alone unless overwrite is set, in which case it is deleted first.
    if (IFileUtility::FileExists(filename)) {
        if (!overwrite)
            return csvExists;
        if (!QFile::remove(filename))
            return csvCannotDelete;
    }
    // Truncate empties the file should one exist when it is opened.
    return openForWriting(filename, QIODevice::Truncate, formatVersion, separator);
}

// Shared by CreateFile and AppendFile; the object's state is set only after the open succeeds, so
// a failed open leaves it in fmNone with reset defaults. Unbuffered passes each write straight to
// the file instead of holding it in QFile's buffer.
int cCSVFile::openForWriting(const QString& filename, QIODevice::OpenMode mode,
                             const QString& formatVersion, const QString& separator) {
    auto file = std::make_unique<QFile>(filename);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode))
        return csvCannotOpen;
    m_file = std::move(file);
    m_separator = separator;
    m_formatVersion = formatVersion;
    m_filename = filename;
    m_fileMode = fmWrite;
    return csvOK;
}

int cCSVFile::AppendFile(const QString& filename, const QString& formatVersion,
                         const QString& separator) {
    if (filename.isEmpty())
        return csvInvalidParameter;
    if (m_fileMode != fmNone)
        return csvAlreadyOpen;
    reset();
    // Measured before the open, which creates a missing file. When set, the three header-writing
    // calls answer csvOK and write nothing, so appended records follow the existing header;
    // records use the separator passed here, not one read from the file.
    const bool contentPresent = IFileUtility::FileLength(filename) > kContentPresentBytes;
    const int result = openForWriting(filename, QIODevice::Append, formatVersion, separator);
    if (result == csvOK)
        m_contentPresent = contentPresent;
    return result;
}

// Reads every leading header line, leaving the file positioned at the first record.
int cCSVFile::OpenFile(const QString& filename) {
    if (m_fileMode != fmNone)
        return csvAlreadyOpen;
    if (filename.isEmpty())
        return csvInvalidParameter;
    if (!IFileUtility::FileExists(filename))
        return csvMissing;
    reset();
    auto file = std::make_unique<QFile>(filename);
    if (!file->open(QIODevice::ReadOnly))
        return csvCannotOpen;
    m_file = std::move(file);
    // The first line not starting with "#" ends the scan; an empty file leaves no field names and
    // NumberFields answers 0.
    while (!m_file->atEnd()) {
        // Remembered before the read so that a record line can be pushed back.
        const qint64 position = m_file->pos();
        const QString line = bwGeneral::ReadLineFromFile(*m_file);
        if (line.startsWith(QLatin1Char('#'))) {
            parseHeaderLine(line);
            continue;
        }
        if (!m_fieldNamesLine.isEmpty())
            m_file->seek(position); // this line is the first record
        else
            m_fieldNamesLine = line; // a plain file names its fields in its first line
        break;
    }
    // Split only after all headers are read, so a "Separator" header after "Fields" still applies.
    splitFieldNames();
    m_filename = filename;
    m_fileMode = fmRead;
    return csvOK;
}

// With no file open, only reset runs.
void cCSVFile::CloseFile() {
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    reset();
}

// Keys match case-insensitively and a repeated key keeps its last value; a line without a colon
// sets an empty value, and any other key keeps the whole line, minus its "#", in m_unknownHeaders.
void cCSVFile::parseHeaderLine(const QString& line) {
    int colonAt = 0;
    const QString key = IGeneralUtility::NextWord(line, 2, QStringLiteral(":"), colonAt);
    const QString value = colonAt > 0 ? trimBlanks(line.mid(colonAt)) : QString();
    const QString lowerKey = key.toLower();
    if (lowerKey == QLatin1String("software"))
        m_software = value;
    else if (lowerKey == QLatin1String("version"))
        m_formatVersion = value;
    else if (lowerKey == QLatin1String("date"))
        m_dateCreated = value;
    else if (lowerKey == QLatin1String("separator"))
        m_separator = value;
    else if (lowerKey == QLatin1String("fields"))
        m_fieldNamesLine = value;
    else
        m_unknownHeaders.append(line.mid(1));
}

// An empty separator makes the whole line one name; a name starting with a quote loses every quote
// in it, so "\"Time\"" becomes "Time".
void cCSVFile::splitFieldNames() {
    if (m_fieldNamesLine.isEmpty())
        return;
    m_fieldNames =
        m_separator.isEmpty() ? QStringList{m_fieldNamesLine} : m_fieldNamesLine.split(m_separator);
    for (QString& name : m_fieldNames) {
        if (name.startsWith(kQuote))
            name.remove(kQuote);
    }
}

// Needs both write mode and a file, so a failed open or a closed object answers csvWrongMode.
bool cCSVFile::writable() const {
    return m_fileMode == fmWrite && m_file;
}

// The file keeps its code page, which other programs read it in; what it cannot hold is said.
int cCSVFile::writeLine(const QString& line) {
    // toLatin1 writes "?" for characters outside Latin-1; the size is taken before the write so
    // that a partial line can be cut back.
    const QByteArray bytes = line.toLatin1() + "\r\n";
    const qint64 before = m_file->size();
    if (m_file->write(bytes) != bytes.size()) {
        // A line cut short (a full disk) would run into the next one written: it goes again.
        m_file->resize(before);
        return csvWriteFailed;
    }
    // The bytes are already in the file here, so csvUnstorable is a warning that follows a
    // successful write.
    const QString unstorable = CodePage::Unstorable(line);
    if (unstorable.isEmpty())
        return csvOK;
    bwGeneral::WriteDebugLog(QStringLiteral("The CSV file '") + m_filename +
                             QStringLiteral("' cannot hold the characters ") + unstorable +
                             QStringLiteral(", written as \"?\" in the line: ") + line);
    return csvUnstorable;
}

// Writes Software, Version, Separator and Date in that order. A failed write stops at once, while
// a csvUnstorable from any line is kept and answered after all four. The date follows the default
// locale's short date and long time, and m_dateCreated is not set from it.
int cCSVFile::WriteHeader(const ProgramVersion* application) {
    if (m_contentPresent)
        return csvOK;
    if (!writable())
        return csvWrongMode;
    if (!application)
        return csvInvalidParameter;
    m_software = application->ProductName + QStringLiteral(" v") + application->NumberText();
    const QLocale locale;
    const QDateTime now = Clock::now();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                         locale.toString(now.time(), QLocale::LongFormat);
    int result = csvOK;
    for (const QString& line :
         {QStringLiteral("#Software: ") + m_software,
          QStringLiteral("#Version: ") + m_formatVersion,
          QStringLiteral("#Separator: ") + m_separator, QStringLiteral("#Date: ") + date}) {
        const int written = writeLine(line);
        if (written == csvWriteFailed)
            return csvWriteFailed;
        if (written != csvOK)
            result = written;
    }
    return result;
}

// Joins the names unquoted, then splits them again so that lookups by name work while writing.
int cCSVFile::WriteFields(const QStringList& fieldNames) {
    if (m_contentPresent)
        return csvOK;
    if (!writable())
        return csvWrongMode;
    m_fieldNamesLine = fieldNames.join(m_separator);
    const int written = writeLine(QStringLiteral("#Fields: ") + m_fieldNamesLine);
    if (written == csvWriteFailed)
        return csvWriteFailed;
    splitFieldNames();
    return written;
}

// Line breaks in the value become spaces so the header stays on one line; the name is written as
// given.
int cCSVFile::WriteCustomHeader(const QString& name, const QString& value) {
    if (m_contentPresent)
        return csvOK;
    if (!writable())
        return csvWrongMode;
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return writeLine(QLatin1Char('#') + name + QStringLiteral(": ") + oneLine);
}

// Strips one pair of enclosing quotes, doubles the quotes left, and quotes the result when it
// holds the separator, a quote or a leading "#". With "," the field say "hi", ok becomes "say
// ""hi"", ok", and "abc" becomes abc.
QString cCSVFile::EncodeField(const QString& field, const QString& separator) {
    QString text = field;
    // CRLF goes to one LF first, so a Windows line break becomes one blank, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A record is one line: line breaks, and lone carriage returns that a reader would drop,
    // become blanks.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (text.size() >= 2 && text.startsWith(kQuote) && text.endsWith(kQuote))
        text = text.mid(1, text.size() - 2); // a caller's own quotes are not doubled
    text.replace(kQuote, QStringLiteral("\"\""));
    // A record line beginning with "#" would read as a header line.
    if ((!separator.isEmpty() && text.contains(separator)) || text.contains(kQuote) ||
        text.startsWith(QLatin1Char('#')))
        text = kQuote + text + kQuote;
    return text;
}

// A list holding one empty string writes an empty line, which SplitRecord reads back as no fields
// at all.
int cCSVFile::WriteRecord(const QStringList& fieldData) {
    if (!writable())
        return csvWrongMode;
    if (fieldData.isEmpty())
        return csvInvalidParameter;
    QString line;
    for (qsizetype i = 0; i < fieldData.size(); ++i) {
        if (i > 0)
            line += m_separator;
        line += EncodeField(fieldData.at(i), m_separator);
    }
    return writeLine(line);
}

// Values that QVariant cannot turn into text become empty fields; an empty list gets
// csvInvalidParameter from the overload it calls.
int cCSVFile::WriteRecord(const QVariantList& fieldData) {
    QStringList texts;
    texts.reserve(fieldData.size());
    for (const QVariant& value : fieldData)
        texts.append(value.toString());
    return WriteRecord(texts);
}

// Outside quotes, the separator, which may be several characters, is tested before each character.
// a,"b,c","""" splits into a, b,c and a single quote. An empty line gives an empty list, "," gives
// two empty fields, and an unclosed quote keeps the rest of the line, separators included, in the
// last field.
QStringList cCSVFile::SplitRecord(const QString& line, const QString& separator) {
    QStringList fields;
    if (line.isEmpty())
        return fields;
    enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
    State state = State::FieldStart;
    QString field;
    qsizetype i = 0;
    while (i < line.size()) {
        if (state != State::Quoted && !separator.isEmpty() &&
            QStringView(line).mid(i).startsWith(separator)) {
            fields.append(field);
            field.clear();
            state = State::FieldStart;
            i += separator.size();
            continue;
        }
        const QChar c = line.at(i);
        switch (state) {
        case State::FieldStart:
            if (c == QLatin1Char('"')) {
                state = State::Quoted;
            } else {
                field += c;
                state = State::Unquoted;
            }
            break;
        case State::Quoted:
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c; // a doubled quote is one quote of the text
                    ++i;
                } else {
                    // The closing quote itself is not kept.
                    state = State::AfterQuote;
                }
            } else {
                field += c;
            }
            break;
        case State::Unquoted:
        case State::AfterQuote:
            // Text after a closing quote, or quotes inside an unquoted field, stay as they stand
            // but for doubled quotes, which are one quote.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"'))
                ++i;
            field += c;
            break;
        }
        ++i;
    }
    fields.append(field); // a line ending in a separator has an empty last field
    return fields;
}

bool cCSVFile::readLine(QString& line) {
    if (m_file->atEnd())
        return false;
    line = bwGeneral::ReadLineFromFile(*m_file);
    line.remove(QChar(12)); // form feeds
    return true;
}

// fieldData is cleared first, so a failed call leaves it empty; a blank line answers csvOK with an
// empty list.
int cCSVFile::ReadRecord(QStringList& fieldData) {
    fieldData.clear();
    if (m_fileMode != fmRead || !m_file)
        return csvWrongMode;
    QString line;
    if (!readLine(line))
        return csvEndOfFile;
    fieldData = SplitRecord(line, m_separator);
    return csvOK;
}

// An empty line, the end of the file and the wrong mode all give an empty string.
QString cCSVFile::ReadRecordAsString() {
    QString line;
    if (m_fileMode != fmRead || !m_file || !readLine(line))
        return QString();
    return line;
}

// The csvWrongMode text depends on the current mode, so it must be asked for before CloseFile
// resets the mode to fmNone.
QString cCSVFile::GetErrorSring(int errorCode) const {
    switch (errorCode) {
    case csvOK:
        return QStringLiteral("No Error");
    case csvAlreadyOpen:
        return QStringLiteral("You already have a CSV file open.");
    case csvInvalidParameter:
        return QStringLiteral("Invalid Parameter");
    case csvCannotOpen:
        return QString();
    case csvWrongMode:
        switch (m_fileMode) {
        case fmNone:
            return QStringLiteral("There is no file open to read or write from");
        case fmRead:
            return QStringLiteral("You tried to write to file open for reading");
        case fmWrite:
            return QStringLiteral("You tried to read from a file open for writing");
        default:
            return QString();
        }
    case csvCannotDelete:
        return QStringLiteral("The file you are overwriting could not be deleted.");
    case csvExists:
        return QStringLiteral("The file you are opening already exists");
    case csvMissing:
        return QStringLiteral("The file does not exist");
    case csvWriteFailed:
        return QStringLiteral("Error writing data to the file");
    case csvUnstorable:
        return QStringLiteral("Some characters could not be stored in the file's code page and "
                              "were written as \"?\"");
    case csvReadFailed:
        return QStringLiteral("Error reading data from the file");
    default:
        return QStringLiteral("Unknown Error Code");
    }
}
