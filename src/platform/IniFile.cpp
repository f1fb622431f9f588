/*
 * Keeps an INI file as its list of lines, read whole by load and written back whole by save, so
 * every line that no write touches is saved exactly as it was read. Look-ups go through an index
 * built lazily: section header lines first, then the key lines of each section as that section is
 * first searched, all under case-folded names where the first occurrence wins. Writes edit the
 * lines, then either extend the index in place or drop it through changed(), so that the next
 * look-up rebuilds it. The expected order is load, reads and writes, then save; a refused write is
 * remembered until the next load and makes save report false.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// The first of a name counts.
void insertFirst(QHash<QString, int>& hash, const QString& name, int line) {
    // QHash::insert on its own would overwrite the earlier line, so the last duplicate would win
    // instead of the first.
    if (!hash.contains(name))
        hash.insert(name, line);
}

bool holdsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Strips one pair of matching outer quotes only: "a" gives a, and "" gives an empty value, while
// "a' or a lone " stays as it is.
QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::load() {
    // Lines and index are emptied before the file is opened, so a failed or missing file leaves an
    // empty file in memory, not the previous one.
    m_lines.clear();
    changed();
    m_refusedWrite = false;
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte a character, read and written alike: 8-bit names written by other programs
    // and by this one survive every save unchanged.
    const QString text = QString::fromLatin1(file.readAll());
    // CRLF is chosen when any CRLF appears or when the text has no LF at all (an empty or one-line
    // file); for example "a=1\nb=2\n" saves with LF.
    m_lineEnding = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                       ? QStringLiteral("\r\n")
                       : QStringLiteral("\n");
    // A CR left at a line's end is chopped, so mixed endings read alike; then the one empty piece
    // after a closing line break is dropped, so "a\n" keeps only "a" and save adds no blank line.
    m_lines = text.split(QLatin1Char('\n'));
    for (QString& line : m_lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!m_lines.isEmpty() && m_lines.back().isEmpty())
        m_lines.removeLast();
    return true;
}

bool IniFile::save() const {
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and commit() moves it over the old one, so a failed
    // save leaves the old file whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString& line : m_lines)
        text += line + m_lineEnding;
    file.write(text.toLatin1());
    // commit() runs first, so the file is replaced even when a refused write makes the result
    // false.
    return file.commit() && !m_refusedWrite;
}

// Any line starting with '[' after trimming counts, even without ']': "[Main" names Main, and
// "[a]b" names a, whatever follows ']' being ignored.
bool IniFile::isSectionHeader(const QString& line, QString* name) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (name)
        *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool IniFile::isKeyLine(const QString& line, QString* key, QString* value) {
    // The key ends at the first '=', so the value may hold more; a line starting with ';' is a
    // comment even when it holds '='.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (key)
        *key = line.left(equals).trimmed();
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}

void IniFile::changed() {
    // The default Index is unbuilt and empty, so the cached key tables go too.
    m_index = Index();
}

// Built on the first look-up after a change, so that reading many keys of a large file
// scans it once rather than once a key.
const IniFile::Index& IniFile::index() const {
    if (m_index.built)
        return m_index;
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (!isSectionHeader(m_lines.at(i), &name))
            continue;
        // Only headers are gathered here; each section's keys are added by findKey on its first
        // search.
        m_index.headers.push_back(i);
        insertFirst(m_index.sections, name.toCaseFolded(), i);
    }
    m_index.built = true;
    return m_index;
}

int IniFile::findSection(const QString& section) const {
    // Trimmed and case-folded, so " main " finds [Main].
    return index().sections.value(section.trimmed().toCaseFolded(), -1);
}

int IniFile::sectionEnd(int headerLine) const {
    const std::vector<int>& headers = index().headers;
    // Headers are stored in rising order: with headers at 0, 4 and 9, the section at 4 ends at 9
    // and the one at 9 ends at the line count.
    const auto next = std::upper_bound(headers.cbegin(), headers.cend(), headerLine);
    return next == headers.cend() ? static_cast<int>(m_lines.size()) : *next;
}

int IniFile::findKey(int headerLine, const QString& key) const {
    // Makes sure the index is built, so the key table cached below belongs to the same state that
    // the next changed() clears with it.
    index();
    auto keys = m_index.keys.find(headerLine);
    if (keys == m_index.keys.end()) {
        QHash<QString, int> lines;
        const int end = sectionEnd(headerLine);
        QString name;
        // Only the lines up to the next header are scanned, and the first line of a repeated key
        // is kept.
        for (int i = headerLine + 1; i < end; ++i) {
            if (isKeyLine(m_lines.at(i), &name))
                insertFirst(lines, name.toCaseFolded(), i);
        }
        keys = m_index.keys.insert(headerLine, std::move(lines));
    }
    return keys->value(key.trimmed().toCaseFolded(), -1);
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line < 0)
        return defaultValue;
    QString value;
    isKeyLine(m_lines.at(line), nullptr, &value);
    return unquoted(value);
}

// For example "  -42px" gives -42, while "abc" and "+" give 0; once the digits pass the int range
// the result clamps, so "-2147483648" yields the int minimum and "99999999999" the maximum.
int IniFile::leadingInteger(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < trimmed.size() &&
        (trimmed.at(i) == QLatin1Char('-') || trimmed.at(i) == QLatin1Char('+'))) {
        negative = trimmed.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < trimmed.size() && trimmed.at(i).isDigit(); ++i) {
        value = value * 10 + trimmed.at(i).digitValue();
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const {
    // Checked first, so that a present key without digits reads 0 while a missing one reads the
    // default.
    if (!hasKey(section, key))
        return defaultValue;
    return leadingInteger(readString(section, key));
}

QStringList IniFile::sectionNames() const {
    // Scans the lines, not the index, so names keep their stored case and a repeated section is
    // listed each time.
    QStringList names;
    QString name;
    for (const QString& line : m_lines) {
        if (isSectionHeader(line, &name))
            names << name;
    }
    return names;
}

QList<QPair<QString, QString>> IniFile::keyValues(const QString& section) const {
    // Every key line of the first section of that name, repeats included, in file order, whereas
    // readString sees only the first of each.
    QList<QPair<QString, QString>> pairs;
    const int header = findSection(section);
    if (header < 0)
        return pairs;
    QString key;
    QString value;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (isKeyLine(m_lines.at(i), &key, &value))
            pairs.append({key, unquoted(value)});
    }
    return pairs;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // A line break would end the line early and start keys or sections of its own.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) {
        m_refusedWrite = true;
        return false;
    }
    // The value is stored as given, neither trimmed nor quoted; reads trim it.
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    const int header = findSection(section);
    // findSection has just built the index, so a section appended at the end can be added to it
    // rather than dropping it.
    if (header < 0) {
        // Appended: nothing before it moves, so the index only grows.
        const int newHeader = static_cast<int>(m_lines.size());
        m_lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << newLine;
        m_index.headers.push_back(newHeader);
        m_index.sections.insert(section.trimmed().toCaseFolded(), newHeader);
        m_index.keys.insert(newHeader, {{key.trimmed().toCaseFolded(), newHeader + 1}});
        return true;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        m_lines[line] = newLine; // the same key on the same line: the index holds
        return true;
    }
    // After the section's last non-blank line, so that blank separators stay where they are.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, newLine);
    const auto keys = m_index.keys.find(header);
    // Only an insert at the very end keeps every earlier line number valid; then the cached key
    // table of this section, if one exists, gains the key.
    if (insertAt != m_lines.size() - 1)
        changed(); // later lines moved
    else if (keys != m_index.keys.end())
        insertFirst(*keys, key.trimmed().toCaseFolded(), insertAt);
    return true;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    // Only the first matching line goes, so a later duplicate becomes the one that reads; nothing
    // happens when the section or key is missing.
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line >= 0) {
        m_lines.removeAt(line);
        changed();
    }
}

void IniFile::deleteSection(const QString& section) {
    // Removes the header and every line up to the next header, comments and blank lines included,
    // of the first section with that name only.
    const int header = findSection(section);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
    changed();
}
