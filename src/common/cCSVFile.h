#pragma once

#include "ProgramVersion.h"

#include <QFile>
#include <QStringList>
#include <QVariantList>

#include <memory>

// One delimited text file at a time: "#" header lines (key, ": ", value), then one record a
// line. Every operation answers a result code (0 success) and never shows a message;
// GetErrorSring turns a code into its text.
class cCSVFile {
public:
    enum Result {
        csvOK = 0,
        csvAlreadyOpen = 1,
        csvInvalidParameter = 2,
        csvCannotOpen = 3,
        csvWrongMode = 4,
        csvCannotDelete = 100,
        csvExists = 101,
        csvMissing = 102,
        csvWriteFailed = 103,
        // Written, but with characters the file's code page cannot hold as "?"; the debug log
        // names them.
        csvUnstorable = 104,
        csvReadFailed = 105,
        csvEndOfFile = 106,
    };
    enum Mode { fmNone = 0, fmRead = 1, fmWrite = 2 };

    cCSVFile();
    ~cCSVFile();
    cCSVFile(const cCSVFile&) = delete;
    cCSVFile& operator=(const cCSVFile&) = delete;

    QString Filename() const { return m_filename; }
    int FileMode() const { return m_fileMode; }
    QString FormatVersion() const { return m_formatVersion; }
    QString Software() const { return m_software; }
    QString DateCreated() const { return m_dateCreated; }
    QString Separator() const { return m_separator; }

    QStringList Fields() const { return m_fieldNames; }
    QString FieldName(int index) const;
    int NumberFields() const;
    int GetFieldIndex(const QString& fieldName) const;
    QString GetFieldFromRecordData(const QString& fieldName, const QStringList& fieldData) const;
    float GetFieldAsTimeFromRecordData(const QString& fieldName,
                                       const QStringList& fieldData) const;
    QStringList UnknownHeaders() const { return m_unknownHeaders; }

    int CreateFile(const QString& filename, bool overwrite, const QString& formatVersion,
                   const QString& separator = QStringLiteral(","));
    int AppendFile(const QString& filename, const QString& formatVersion,
                   const QString& separator = QStringLiteral(","));
    int OpenFile(const QString& filename);
    void CloseFile();

    // Without the program's version (nullptr) nothing is written and the answer is 2.
    int WriteHeader(const ProgramVersion* application);
    int WriteFields(const QStringList& fieldNames);
    int WriteCustomHeader(const QString& name, const QString& value);
    int WriteRecord(const QStringList& fieldData);
    int WriteRecord(const QVariantList& fieldData);
    int ReadRecord(QStringList& fieldData);
    QString ReadRecordAsString();

    QString GetErrorSring(int errorCode) const;

    // One field as a record line holds it, and one record line split into its fields.
    static QString EncodeField(const QString& field, const QString& separator);
    static QStringList SplitRecord(const QString& line, const QString& separator);

private:
    void reset();
    int openForWriting(const QString& filename, QIODevice::OpenMode mode,
                       const QString& formatVersion, const QString& separator);
    bool writable() const;
    int writeLine(const QString& line);
    void parseHeaderLine(const QString& line);
    void splitFieldNames();
    // One line without its end; false at the end of the file.
    bool readLine(QString& line);

    std::unique_ptr<QFile> m_file;
    bool m_contentPresent = false;
    QString m_filename;
    int m_fileMode = fmNone;
    QString m_separator;
    QString m_formatVersion;
    QString m_software;
    QString m_dateCreated;
    QString m_fieldNamesLine;
    QStringList m_fieldNames;
    QStringList m_unknownHeaders;
};
