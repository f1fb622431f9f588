#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

bool holdsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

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
    m_lines.clear();
    m_refusedWrite = false;
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte a character, read and written alike: 8-bit names written by other programs
    // and by this one survive every save unchanged.
    const QString text = QString::fromLatin1(file.readAll());
    m_lineEnding = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                       ? QStringLiteral("\r\n")
                       : QStringLiteral("\n");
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
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString text;
    for (const QString& line : m_lines)
        text += line + m_lineEnding;
    file.write(text.toLatin1());
    return file.commit() && !m_refusedWrite;
}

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
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (key)
        *key = line.left(equals).trimmed();
    if (value)
        *value = line.mid(equals + 1).trimmed();
    return true;
}

int IniFile::findSection(const QString& section) const {
    QString name;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (isSectionHeader(m_lines.at(i), &name) &&
            name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::sectionEnd(int headerLine) const {
    int i = headerLine + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines.at(i)))
        ++i;
    return i;
}

int IniFile::findKey(int headerLine, const QString& key) const {
    const int end = sectionEnd(headerLine);
    QString name;
    for (int i = headerLine + 1; i < end; ++i) {
        if (isKeyLine(m_lines.at(i), &name) &&
            name.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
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
    if (!hasKey(section, key))
        return defaultValue;
    return leadingInteger(readString(section, key));
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    QString name;
    for (const QString& line : m_lines) {
        if (isSectionHeader(line, &name))
            names << name;
    }
    return names;
}

QList<QPair<QString, QString>> IniFile::keyValues(const QString& section) const {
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
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    int header = findSection(section);
    if (header < 0) {
        m_lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << newLine;
        return true;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        m_lines[line] = newLine;
        return true;
    }
    // After the section's last non-blank line, so that blank separators stay where they are.
    int insertAt = sectionEnd(header);
    while (insertAt > header + 1 && m_lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, newLine);
    return true;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    const int header = findSection(section);
    const int line = header < 0 ? -1 : findKey(header, key);
    if (line >= 0)
        m_lines.removeAt(line);
}

void IniFile::deleteSection(const QString& section) {
    const int header = findSection(section);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
}
