/*
 * Finds one field in a source text by narrowing a view of it step by step: to the Nth HTML table
 * cell, then the Nth line, then a 1-based start column, then the text after a prefix. Each step
 * runs only when its setting is 1 or more, or the prefix is non-empty. The stretch found is then
 * cut to a length and ended before a suffix. locate records its 1-based position for the
 * Last*Position getters, and both GetField overloads blank listed texts, make HTML plain and
 * correct case. Settings live in an INI section under a key prefix.
 */
#include "cTextField.h"

#include "IniFile.h"
#include "ProfileIni.h"
#include "bwGeneral.h"
#include "cHtmlText.h"
#include "cTextFieldSource.h"

namespace {

// Each key is appended to the caller's key prefix, so a stored name reads as that prefix followed
// by, for example, ".LineNumber".
const QString kLineNumberKey = QStringLiteral(".LineNumber");
const QString kStartKey = QStringLiteral(".Start");
const QString kLengthKey = QStringLiteral(".Length");
const QString kCorrectCaseKey = QStringLiteral(".CorrectCase");
const QString kHTMLCellNumberKey = QStringLiteral(".HTMLCellNumber");
const QString kReplaceWithSpacesKey = QStringLiteral(".ReplaceWithSpaces");

// A number of 1 or more replaces the member; 0, less or nothing leaves it as it was.
void readPositive(const IniFile& ini, const QString& section, const QString& key,
                  std::int32_t& member) {
    const int value = ini.readInt(section, key, 0);
    if (value >= 1)
        member = value;
}

QString readBoundedText(const IniFile& ini, const QString& section, const QString& key) {
    return ini.readString(section, key).left(cTextField::kMaxStoredText);
}

// Zero removes the key instead of storing 0, which readPositive would pass over anyway; negative
// values are written as they are.
void writeNumber(IniFile& ini, const QString& section, const QString& key, std::int32_t value) {
    if (value != 0)
        ini.writeString(section, key, QString::number(value));
    else
        ini.deleteKey(section, key);
}

void writeText(IniFile& ini, const QString& section, const QString& key, const QString& value) {
    ProfileIni::WriteValue(ini, section, key, value, QString());
}

} // namespace

// Counts only the settings that locate or bound the field; a case or replace setting alone gives
// false.
bool cTextField::HasSettings() const {
    return !Prefix().isEmpty() || !Suffix().isEmpty() || m_start >= 1 || m_length >= 1 ||
           m_htmlCellNumber >= 1 || m_lineNumber >= 1;
}

// Each pass looks for the next "<td" after the last one, ignoring case, so the loop stops on the
// Nth cell's tag. The field is what lies between that tag's ">" and the next "</td"; a missing
// tag, ">" or close, or an empty cell, fails and resets the start position. Example: cell 2 of
// "<tr><td>a</td><td x>bc</td>" has its tag at 14, ">" at 19 and the close at 22, giving "bc" and
// adding 21, the 1-based position of "b".
bool cTextField::takeHTMLCell(QStringView& text) {
    qsizetype tag = -1;
    for (int cell = 0; cell < m_htmlCellNumber; ++cell) {
        tag = text.indexOf(QLatin1String("<td"), tag + 1, Qt::CaseInsensitive);
        if (tag < 0)
            break;
    }
    const qsizetype tagEnd = tag < 0 ? -1 : text.indexOf(QLatin1Char('>'), tag);
    const qsizetype close =
        tagEnd < 0 ? -1 : text.indexOf(QLatin1String("</td"), tagEnd + 1, Qt::CaseInsensitive);
    if (close < 0 || close == tagEnd + 1) {
        m_lastStartPosition = 0;
        return false;
    }
    text = text.mid(tagEnd + 1, close - tagEnd - 1);
    m_lastStartPosition += static_cast<std::int32_t>(tagEnd + 2);
    return true;
}

bool cTextField::takeLine(QStringView& text) {
    qsizetype lineStart = 0;
    for (int line = 1; line < m_lineNumber; ++line) {
        const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineFeed < 0) {
            m_lastStartPosition = 0;
            return false;
        }
        lineStart = lineFeed + 1;
    }
    if (lineStart >= text.size())
        return false;
    text = text.mid(lineStart);
    m_lastStartPosition += static_cast<std::int32_t>(lineStart + 1);
    return true;
}

// The 1-based start must lie within the text: start 3 of "abcdef" leaves "cdef" and adds 3, while
// start 7 fails.
bool cTextField::takeStart(QStringView& text) {
    if (m_start > text.size())
        return false;
    text = text.mid(m_start - 1);
    m_lastStartPosition += m_start;
    return true;
}

// The first match counts, ignoring case, and at least one character must follow it. Example:
// prefix "Name: " in "Name: Bob" is found at 0 with length 6, leaving "Bob" and adding 7.
bool cTextField::takePrefix(QStringView& text) {
    const qsizetype at = text.indexOf(Prefix(), 0, Qt::CaseInsensitive);
    if (at < 0 || at + Prefix().size() >= text.size())
        return false;
    text = text.mid(at + Prefix().size());
    m_lastStartPosition += static_cast<std::int32_t>(at + Prefix().size() + 1);
    return true;
}

// The steps narrow a view of the source; only the field itself is ever copied.
std::optional<QStringView> cTextField::cut(QStringView text) {
    // At least one of the four locating steps has to run; a length or a suffix alone finds
    // nothing.
    bool found = false;
    if (m_htmlCellNumber >= 1) {
        if (!takeHTMLCell(text))
            return std::nullopt;
        found = true;
    }
    if (m_lineNumber >= 1) {
        if (!takeLine(text))
            return std::nullopt;
        found = true;
    }
    if (m_start >= 1) {
        if (!takeStart(text))
            return std::nullopt;
        found = true;
    }
    if (!Prefix().isEmpty()) {
        if (!takePrefix(text))
            return std::nullopt;
        found = true;
    }
    if (!found)
        return std::nullopt;

    // The length is applied first, so the suffix is looked for only in what it left; a suffix at
    // index 0 would mean an empty field, so it fails.
    if (m_length >= 1)
        text.truncate(std::min<qsizetype>(m_length, text.size()));
    if (!Suffix().isEmpty()) {
        const qsizetype at = text.indexOf(Suffix(), 0, Qt::CaseInsensitive);
        if (at <= 0)
            return std::nullopt;
        text.truncate(at);
    }
    return text;
}

std::optional<QStringView> cTextField::locate(const QString& source) {
    // Both positions are cleared first, so a failed search leaves them at 0. Example: "Bob" found
    // with start 7 gives an end of 10.
    m_lastStartPosition = 0;
    m_lastEndPosition = 0;
    if (source.isEmpty())
        return std::nullopt;
    const std::optional<QStringView> field = cut(source);
    if (field)
        m_lastEndPosition = m_lastStartPosition + static_cast<std::int32_t>(field->size());
    return field;
}

// The stretch found is copied and cleaned again on every call; nothing is kept between calls.
QString cTextField::GetField(const QString& source, const QString& defaultValue) {
    const std::optional<QStringView> field = locate(source);
    return field ? cleanUp(field->toString()) : defaultValue;
}

QString cTextField::GetField(cTextFieldSource& source, const QString& defaultValue) {
    const QString& text = source.Source();
    const std::optional<QStringView> field = locate(text);
    if (!field)
        return defaultValue;
    // The same stretch of the same source cleaned up the same way gives the same text.
    const qsizetype from = field->data() - text.constData();
    // The view points into the source's own text, so the pointer difference is its offset there.
    // The key joins offset, length, case mode and the unexpanded replace items, separated by
    // QChar(0) so that the boundaries between items stay apart.
    const QString key = QString::number(from) + QLatin1Char(',') + QString::number(field->size()) +
                        QLatin1Char(',') + QString::number(m_correctCase) + QLatin1Char(',') +
                        (m_replaceWithSpaces ? m_replaceWithSpaces->join(QChar(0)) : QString());
    QHash<QString, QString>& values = source.Values();
    const auto known = values.constFind(key);
    if (known != values.cend())
        return *known;
    // Blanking and HTML conversion are left to the source, which prepares its whole text once for
    // each list of blanked texts; only case is corrected here.
    const QString value =
        withCorrectCase(source.Cleaned(from, from + field->size(), blankedTexts()));
    values.insert(key, value);
    return value;
}

// Items keep their stored order, which is also the order in which cleanUp and Cleaned blank them.
QStringList cTextField::blankedTexts() const {
    QStringList texts;
    if (m_replaceWithSpaces) {
        for (const QString& item : *m_replaceWithSpaces) {
            // An empty item would put a blank between every two characters.
            if (const QString expanded = bwGeneral::ExpandHexEscapes(item); !expanded.isEmpty())
                texts.append(expanded);
        }
    }
    return texts;
}

// Each occurrence is replaced by one blank, ignoring case, before any HTML conversion, so a
// blanked text can match markup; text still holding "</" is then made plain.
QString cTextField::cleanUp(QString text) const {
    for (const QString& item : blankedTexts())
        text.replace(item, QStringLiteral(" "), Qt::CaseInsensitive);
    if (text.contains(QLatin1String("</")))
        text = cHtmlText::PlainText(text);
    return withCorrectCase(text);
}

QString cTextField::withCorrectCase(const QString& text) const {
    switch (m_correctCase) {
    case 1:
        return text.toUpper();
    case 2:
        return text.toLower();
    case 3:
        return bwGeneral::ProperCase(text);
    default:
        return text;
    }
}

// All three names are needed, and a file that fails to load leaves every setting as it was.
void cTextField::ReadFromConfigFile(const QString& configFileName, const QString& iniSection,
                                    const QString& iniValuePrefix) {
    if (configFileName.isEmpty() || iniSection.isEmpty() || iniValuePrefix.isEmpty())
        return;
    IniFile ini(configFileName);
    if (ini.load())
        ReadFrom(ini, iniSection, iniValuePrefix);
}

void cTextField::WriteToConfigFile(const QString& configFileName, const QString& iniSection,
                                   const QString& iniValuePrefix) const {
    if (configFileName.isEmpty() || iniSection.isEmpty() || iniValuePrefix.isEmpty())
        return;
    IniFile ini(configFileName);
    if (!ini.load())
        return;
    WriteTo(ini, iniSection, iniValuePrefix);
    ini.save();
}

// Values of 0 or less and missing keys keep the current settings, so reading never clears a
// setting made earlier; the replace list is split at commas and is likewise kept when its key is
// empty.
void cTextField::ReadFrom(const IniFile& ini, const QString& iniSection,
                          const QString& iniValuePrefix) {
    if (iniSection.isEmpty() || iniValuePrefix.isEmpty())
        return;
    readPositive(ini, iniSection, iniValuePrefix + kLineNumberKey, m_lineNumber);
    readPositive(ini, iniSection, iniValuePrefix + kStartKey, m_start);
    readPositive(ini, iniSection, iniValuePrefix + kLengthKey, m_length);
    readPositive(ini, iniSection, iniValuePrefix + kCorrectCaseKey, m_correctCase);
    readPositive(ini, iniSection, iniValuePrefix + kHTMLCellNumberKey, m_htmlCellNumber);
    m_marks.ReadFrom(ini, iniSection, iniValuePrefix);
    const QString replace =
        readBoundedText(ini, iniSection, iniValuePrefix + kReplaceWithSpacesKey);
    if (!replace.isEmpty())
        m_replaceWithSpaces = replace.split(QLatin1Char(','));
}

// Zeros become deleted keys, so the file holds only the settings in use; the replace list is
// rejoined with commas, the reverse of ReadFrom's split.
void cTextField::WriteTo(IniFile& ini, const QString& iniSection,
                         const QString& iniValuePrefix) const {
    if (iniSection.isEmpty() || iniValuePrefix.isEmpty())
        return;
    writeNumber(ini, iniSection, iniValuePrefix + kLineNumberKey, m_lineNumber);
    writeNumber(ini, iniSection, iniValuePrefix + kStartKey, m_start);
    writeNumber(ini, iniSection, iniValuePrefix + kLengthKey, m_length);
    writeNumber(ini, iniSection, iniValuePrefix + kCorrectCaseKey, m_correctCase);
    writeText(ini, iniSection, iniValuePrefix + kReplaceWithSpacesKey,
              m_replaceWithSpaces ? m_replaceWithSpaces->join(QLatin1Char(',')) : QString());
    writeNumber(ini, iniSection, iniValuePrefix + kHTMLCellNumberKey, m_htmlCellNumber);
    m_marks.WriteTo(ini, iniSection, iniValuePrefix);
}
