#pragma once

#include "cTextFieldModifier.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>

class IniFile;
class cTextFieldSource;

// Where one field sits in a text or HTML document (table cell, line, start, prefix, length,
// suffix), and how it is cleaned up once cut out. Stored in an INI file under a key prefix.
class cTextField {
public:
    // Stored texts are cut to this length when read.
    static constexpr int kMaxStoredText = cTextFieldModifier::kMaxStoredText;

    std::int32_t Start() const { return m_start; }
    void SetStart(std::int32_t start) { m_start = start; }
    std::int32_t Length() const { return m_length; }
    void SetLength(std::int32_t length) { m_length = length; }
    std::int32_t LineNumber() const { return m_lineNumber; }
    void SetLineNumber(std::int32_t lineNumber) { m_lineNumber = lineNumber; }
    std::int32_t HTMLCellNumber() const { return m_htmlCellNumber; }
    void SetHTMLCellNumber(std::int32_t cellNumber) { m_htmlCellNumber = cellNumber; }
    // 1 upper case, 2 lower case, 3 each word capitalised; anything else leaves the case.
    std::int32_t CorrectCase() const { return m_correctCase; }
    void SetCorrectCase(std::int32_t correctCase) { m_correctCase = correctCase; }

    // The stored texts may hold {XX} escapes; Prefix and Suffix are the expanded forms.
    const QString& Prefix() const { return m_marks.Prefix(); }
    const QString& Suffix() const { return m_marks.Suffix(); }
    const QString& RawPrefix() const { return m_marks.RawPrefix(); }
    void SetRawPrefix(const QString& rawPrefix) { m_marks.SetRawPrefix(rawPrefix); }
    const QString& RawSuffix() const { return m_marks.RawSuffix(); }
    void SetRawSuffix(const QString& rawSuffix) { m_marks.SetRawSuffix(rawSuffix); }

    // The field cut out of source, or defaultValue when it cannot be found.
    QString GetField(const QString& source, const QString& defaultValue);
    // The same from a source that many fields are cut from: it is converted once, and a stretch
    // already cleaned up the same way is not built again.
    QString GetField(cTextFieldSource& source, const QString& defaultValue);
    bool HasSettings() const;

    std::int32_t LastStartPosition() const { return m_lastStartPosition; }
    std::int32_t LastEndPosition() const { return m_lastEndPosition; }

    void ReadFromConfigFile(const QString& configFileName, const QString& iniSection,
                            const QString& iniValuePrefix);
    void WriteToConfigFile(const QString& configFileName, const QString& iniSection,
                           const QString& iniValuePrefix) const;
    // The same on a document already loaded, for readers of many fields from one file.
    void ReadFrom(const IniFile& ini, const QString& iniSection, const QString& iniValuePrefix);
    void WriteTo(IniFile& ini, const QString& iniSection, const QString& iniValuePrefix) const;

private:
    // Each step narrows the working text; false when the field is not there.
    bool takeHTMLCell(QStringView& text);
    bool takeLine(QStringView& text);
    bool takeStart(QStringView& text);
    bool takePrefix(QStringView& text);
    std::optional<QStringView> cut(QStringView text);
    // The field's stretch of source, with the positions of the last field set; nothing when the
    // field is not there.
    std::optional<QStringView> locate(const QString& source);
    QStringList blankedTexts() const; // the ReplaceWithSpaces items, escapes expanded
    QString cleanUp(QString text) const;
    QString withCorrectCase(const QString& text) const;

    std::int32_t m_start = 0;
    std::int32_t m_length = 0;
    std::int32_t m_lineNumber = 0;
    std::int32_t m_htmlCellNumber = 0;
    std::int32_t m_correctCase = 0;
    cTextFieldModifier m_marks; // the prefix before and the suffix after the field
    std::optional<QStringList> m_replaceWithSpaces; // unset until read; items unexpanded
    std::int32_t m_lastStartPosition = 0;
    std::int32_t m_lastEndPosition = 0;
};
