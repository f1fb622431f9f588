/*
 * Holds an INI file as sections of raw lines, so a save writes back every line it did not change,
 * with the file's line ending and code page. Loading splits the decoded text at headers and maps
 * each folded section name to its first section. Later sections of that name are chained through
 * nextSameName, and each section's key index is built on its first look-up. Reads go through
 * lookupName, findSection, findKey and valueOf; writes edit lines and patch both indexes, and
 * every save turns content() into bytes. An unreadable file marks the object so that no save
 * writes it.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "FileChangeLock.h"
#include "FileReplacement.h"
#include "IniNames.h"
#include "LogSink.h"
#include "Utf8OrLatin1.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <mutex>

namespace {

// Skipped by loadContent() when the file begins with it, and written first by content() for a
// UTF-8 file.
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// The first of a name counts.
void insertFirst(QHash<QString, int>& hash, const QString& name, int line) {
    if (!hash.contains(name))
        hash.insert(name, line);
}

bool holdsLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Only a matching quote at both ends is dropped: 'ab' gives ab, while a lone quote or mismatched
// ends stay as they are.
QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// Once a run for each file: a store that cannot be read is read again at every look-up.
void reportUnreadable(const QString& path, const QString& refusal) {
    // Shared by every IniFile on every thread, hence the mutex. The log call comes after the lock
    // is released.
    static std::mutex guard;
    static QSet<QString> reported;
    {
        const std::lock_guard lock(guard);
        if (reported.contains(path))
            return;
        reported.insert(path);
    }
    LogSink::Write(refusal +
                   QStringLiteral("; it is left as it is, and nothing is written into it"));
}

} // namespace

// Read as if it were a file of this form, its next save would write it without its content. NUL
// bytes alone say nothing: a value may end in one.
QString IniFile::unreadableForm(QByteArrayView bytes) {
    // A little-endian UTF-32 mark begins with FF FE, so the first test covers it too. The
    // four-byte mark is given its length because it holds NUL bytes.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        bytes.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return QStringLiteral("it is written in UTF-16 or UTF-32");
    if (bytes.startsWith(kUtf8Mark + kUtf8Mark))
        return QStringLiteral("it begins with the UTF-8 mark twice");
    return QString();
}

IniFile::IniFile(QString path, Format format) : m_path(std::move(path)), m_format(format) {
    clear();
}

void IniFile::clear() {
    // A store is always UTF-8. A settings file may still turn UTF-8 in loadContent() when its
    // bytes carry the mark.
    m_utf8 = m_format == Format::Store;
    m_sections.clear();
    m_sections.emplace_back(); // the lines before the first header
    m_sectionIndex.clear();
}

// Names are mostly plain ASCII, which folds to lower case without the general table.
QString IniFile::folded(QStringView name) {
    // For example, "Main" folds to "main" here. The first unit at or above 0x80 drops the partial
    // result and folds the whole name with Qt's full case folding.
    QString result(name.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return name.toString().toCaseFolded();
        *out++ = QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u);
    }
    return result;
}

// A name as a line holds it, unescaped and folded; most hold no escape.
QString IniFile::foldedStored(QStringView stored) {
    // The stored name is unescaped first, so a key line holding %3D folds the same as a caller's
    // name with "=".
    return stored.contains(QLatin1Char('%')) ? folded(IniNames::Unescaped(stored)) : folded(stored);
}

bool IniFile::load() {
    QFile file(m_path);
    if (!file.exists()) {
        loadContent(QByteArray());
        return true;
    }
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    // An open failure gives the open error. An opened file is checked first for a refused form,
    // then for an error left by readAll().
    QString unreadable = opened ? unreadableForm(bytes) : file.errorString();
    if (opened && unreadable.isEmpty() && file.error() != QFileDevice::NoError)
        unreadable = file.errorString();
    // Refused bytes are never parsed: the object loads empty, so reads give defaults.
    loadContent(unreadable.isEmpty() ? bytes : QByteArray());
    if (unreadable.isEmpty())
        return true;
    // Set only after loadContent(), which clears both fields. m_unreadable keeps every save from
    // writing the empty content over the file.
    m_unreadable = true;
    m_unreadableReason = unreadable;
    reportUnreadable(m_path, readRefusal());
    return false;
}

QString IniFile::readRefusal() const {
    if (m_unreadableReason.isEmpty())
        return QString();
    return QStringLiteral("'%1' cannot be read: %2").arg(m_path, m_unreadableReason);
}

bool IniFile::loadForChange(FileReplacement& replacement, QString* why) {
    // Locked before loading, so no other process can change the file between the read and the
    // commit.
    if (!replacement.lockForChange(m_path)) {
        if (why)
            *why = replacement.errorString();
        return false;
    }
    if (load())
        return true;
    if (why)
        *why = QStringLiteral("Cannot read '%1'").arg(m_path);
    return false;
}

bool IniFile::change(const QString& path, Format format,
                     const std::function<bool(IniFile& ini)>& apply) {
    const FileChangeLock lock(path);
    if (!lock.isHeld()) {
        LogSink::Write(lock.refusal());
        return false;
    }
    IniFile ini(path, format);
    if (!ini.load())
        return false;
    // apply() returning false means nothing changed, which counts as success with no write;
    // otherwise the result is that of save().
    return !apply(ini) || ini.save();
}

QString IniFile::decoded(QByteArrayView bytes) const {
    return m_utf8 ? Utf8OrLatin1::Decoded(bytes) : QString::fromLatin1(bytes);
}

void IniFile::loadContent(const QByteArray& bytes) {
    clear();
    m_refusedWrite = false;
    m_unreadable = false;
    m_unreadableReason.clear();
    // One byte a character, read and written alike: 8-bit names written by other programs
    // and by this one survive every save unchanged. A file marked as UTF-8 stays UTF-8.
    const bool marked = bytes.startsWith(kUtf8Mark);
    m_utf8 = m_utf8 || marked;
    const QString text = decoded(QByteArrayView(bytes).sliced(marked ? kUtf8Mark.size() : 0));
    // CRLF is used when any line ends in it or when there is no LF at all; LF only when every line
    // break is a bare LF. For example, a file of LF lines keeps LF, one mixing CRLF and LF saves
    // as all CRLF, and an empty file gets CRLF.
    m_lineEnding = text.contains(QLatin1String("\r\n")) || !text.contains(QLatin1Char('\n'))
                       ? QStringLiteral("\r\n")
                       : QStringLiteral("\n");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The empty piece after a final line break is dropped, so a save adds no blank line: "a\r\n"
    // splits into "a\r" and "" and keeps only "a".
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();

    // Tracks the latest section of each name, so each duplicate is chained from the one before it,
    // while m_sectionIndex keeps the first.
    QHash<QString, int> lastOfName;
    QStringView name;
    for (QString& line : lines) {
        if (!isSectionHeader(line, &name)) {
            m_sections.back().lines.append(std::move(line));
            continue;
        }
        const int index = static_cast<int>(m_sections.size());
        Section& section = m_sections.emplace_back();
        // Folded before line is moved into header, since name views line's text.
        section.name = foldedStored(name);
        section.header = std::move(line);
        section.hasHeader = true;
        const auto last = lastOfName.find(section.name);
        if (last == lastOfName.end()) {
            m_sectionIndex.insert(section.name, index);
            lastOfName.insert(section.name, index);
        } else {
            m_sections[static_cast<size_t>(*last)].nextSameName = index;
            *last = index;
        }
    }
}

QByteArray IniFile::content() const {
    // Lengths are summed first so text is reserved once. A headerless section still counts a line
    // ending, which only makes the reserve an upper bound.
    qsizetype size = 0;
    for (const Section& section : m_sections) {
        if (section.removed)
            continue;
        size += section.header.size() + m_lineEnding.size();
        for (const QString& line : section.lines)
            size += line.size() + m_lineEnding.size();
    }
    QString text;
    text.reserve(size);
    for (const Section& section : m_sections) {
        if (section.removed)
            continue;
        if (section.hasHeader)
            text += section.header + m_lineEnding;
        for (const QString& line : section.lines) {
            text += line;
            text += m_lineEnding;
        }
    }
    // Code-page text goes out one byte a character: loaded lines were read that way, and
    // writeString refuses wider values and escapes wider names.
    return m_utf8 ? kUtf8Mark + text.toUtf8() : text.toLatin1();
}

bool IniFile::saveInto(FileReplacement& replacement) const {
    // An unreadable file adds nothing. A refused write still adds the content, and only the result
    // reports it.
    return !m_unreadable && replacement.add(m_path, content()) && !m_refusedWrite;
}

bool IniFile::save() const {
    return write(content());
}

bool IniFile::saveIfChanged() const {
    const QByteArray bytes = content();
    QFile file(m_path);
    // A file that cannot be opened, a missing one among them, counts as changed and is written.
    if (file.open(QIODevice::ReadOnly) && file.readAll() == bytes)
        return !m_refusedWrite;
    return write(bytes);
}

bool IniFile::write(const QByteArray& bytes) const {
    if (m_unreadable)
        return false;
    QString error;
    if (!FileReplacement::write(m_path, bytes, &error)) {
        LogSink::Write(error + QStringLiteral("; the file is left as it was"));
        return false;
    }
    return !m_refusedWrite;
}

bool IniFile::isSectionHeader(QStringView line, QStringView* name) {
    // The line is trimmed, so an indented header counts. Anything after the first "]" is ignored,
    // and without one the name runs to the line's end: " [ Main ] x" names Main.
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (name)
        *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool IniFile::isKeyLine(QStringView line, QStringView* key, QStringView* value) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // The first "=" splits the line, so "a=b=c" is key a with value b=c. "; a=b" is a comment,
    // while "a;=b" is key "a;". The value keeps its blanks for valueOf().
    if (equals < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    if (key)
        *key = line.left(equals).trimmed();
    if (value)
        *value = line.mid(equals + 1);
    return true;
}

bool IniFile::readKeyLine(QStringView line, QString* key, QString* value) const {
    QStringView storedKey;
    QStringView text;
    if (!isKeyLine(line, &storedKey, &text))
        return false;
    *key = IniNames::Unescaped(storedKey);
    *value = valueOf(text);
    return true;
}

bool IniFile::readKeyLine(QStringView line, QStringView key, QString* value) const {
    QStringView storedKey;
    QStringView text;
    if (!isKeyLine(line, &storedKey, &text))
        return false;
    // Only a key holding "%" pays for unescaping. Blanks around the given key are not trimmed,
    // unlike in lookupName().
    const bool same = storedKey.contains(QLatin1Char('%'))
                          ? IniNames::Unescaped(storedKey).compare(key, Qt::CaseInsensitive) == 0
                          : storedKey.compare(key, Qt::CaseInsensitive) == 0;
    if (same)
        *value = valueOf(text);
    return same;
}

QString IniFile::valueOf(QStringView value) const {
    // A settings file trims, then drops one pair of matching quotes: "  'a b'  " reads as a b.
    return m_format == Format::Store ? value.toString() : unquoted(value.trimmed().toString());
}

// Settings files find names regardless of blanks around them; a store keeps its names' blanks.
QString IniFile::lookupName(const QString& name) const {
    return folded(m_format == Format::Store ? QStringView(name) : QStringView(name).trimmed());
}

IniFile::Section* IniFile::findSection(const QString& section) {
    // The index names the first section of the name that is not deleted; -1 when there is none.
    const int index = m_sectionIndex.value(lookupName(section), -1);
    return index < 0 ? nullptr : &m_sections[static_cast<size_t>(index)];
}

const IniFile::Section* IniFile::findSection(const QString& section) const {
    return const_cast<IniFile*>(this)->findSection(section);
}

const QHash<QString, int>& IniFile::keysOf(const Section& section) {
    // Cached in the mutable fields. deleteKey() clears keysBuilt so the index is rebuilt, and
    // writeString() adds to the hash in place.
    if (!section.keysBuilt) {
        section.keys.clear();
        QStringView key;
        for (int i = 0; i < section.lines.size(); ++i) {
            if (isKeyLine(section.lines.at(i), &key))
                insertFirst(section.keys, foldedStored(key), i);
        }
        section.keysBuilt = true;
    }
    return section.keys;
}

int IniFile::findKey(const Section& section, const QString& key) const {
    return keysOf(section).value(lookupName(key), -1);
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Section* found = findSection(section);
    return found && findKey(*found, key) >= 0;
}

bool IniFile::findValue(const QString& section, const QString& key, QString* value) const {
    const Section* found = findSection(section);
    const int line = found ? findKey(*found, key) : -1;
    if (line < 0)
        return false;
    QStringView text;
    // The line comes from the key index, so it is a key line and the result needs no check.
    isKeyLine(found->lines.at(line), nullptr, &text);
    *value = valueOf(text);
    return true;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    QString value;
    return findValue(section, key, &value) ? value : defaultValue;
}

// Blanks are trimmed, then one optional sign, then digits up to the first other character: "12ab"
// gives 12, "ab" gives 0, "+5" gives 5.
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
        // Checked at every digit, so the 64-bit value stays small, and overflow saturates:
        // "99999999999" gives INT_MAX, and "-2147483648" reaches INT_MIN this way.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return static_cast<int>(negative ? -value : value);
}

int IniFile::readInt(const QString& section, const QString& key, int defaultValue) const {
    QString value;
    return findValue(section, key, &value) ? leadingInteger(value) : defaultValue;
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    QStringView name;
    for (const Section& section : m_sections) {
        // Taken from header lines, in their written case. A name repeated across sections is
        // listed each time.
        if (section.hasHeader && !section.removed && isSectionHeader(section.header, &name))
            names << IniNames::Unescaped(name);
    }
    return names;
}

QList<QPair<QString, QString>> IniFile::keyValues(const QString& section) const {
    return keyLines(section, true);
}

QList<QPair<QString, QString>> IniFile::storedKeyValues(const QString& section) const {
    return keyLines(section, false);
}

QList<QPair<QString, QString>> IniFile::keyLines(const QString& section, bool unescaped) const {
    QList<QPair<QString, QString>> pairs;
    const Section* found = findSection(section);
    if (!found)
        return pairs;
    QStringView key;
    QStringView value;
    for (const QString& line : found->lines) {
        if (isKeyLine(line, &key, &value))
            pairs.append({unescaped ? IniNames::Unescaped(key) : key.toString(), valueOf(value)});
    }
    return pairs;
}

QString IniFile::refusalOf(const QString& value) const {
    // A line break would end the line early and start keys or sections of its own; a character
    // the code page cannot hold would be changed. Names are escaped instead.
    if (holdsLineBreak(value))
        return QStringLiteral("it holds a line break");
    if (!m_utf8 && !CodePage::CanHold(value))
        return QStringLiteral("it holds characters that the file cannot store: ") +
               CodePage::Unstorable(value);
    return QString();
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Remembered so that the next save returns false, though it still writes the other changes.
    if (!refusalOf(value).isEmpty()) {
        m_refusedWrite = true;
        return false;
    }
    const bool codePage = !m_utf8;
    const auto blanks =
        m_format == Format::Store ? IniNames::Blanks::Kept : IniNames::Blanks::Trimmed;
    const QString newLine =
        IniNames::Escaped(key, IniNames::Kind::Key, codePage, blanks) + QLatin1Char('=') + value;
    Section* found = findSection(section);
    if (!found) {
        // Appended at the end of the file.
        const int index = static_cast<int>(m_sections.size());
        Section& added = m_sections.emplace_back();
        added.header = QLatin1Char('[') +
                       IniNames::Escaped(section, IniNames::Kind::Section, codePage, blanks) +
                       QLatin1Char(']');
        added.hasHeader = true;
        added.name = lookupName(section);
        added.lines << newLine;
        m_sectionIndex.insert(added.name, index);
        return true;
    }
    const int line = findKey(*found, key);
    if (line >= 0) {
        found->lines[line] = newLine; // the same key on the same line: the index holds
        return true;
    }
    // After the section's last non-blank line, so that blank separators stay where they are;
    // only blank lines move, so every key keeps its line.
    int insertAt = static_cast<int>(found->lines.size());
    // For example, lines a=1, b=2 and two blanks put the new key at index 2, ahead of both blanks.
    while (insertAt > 0 && QStringView(found->lines.at(insertAt - 1)).trimmed().isEmpty())
        --insertAt;
    found->lines.insert(insertAt, newLine);
    insertFirst(found->keys, lookupName(key), insertAt);
    return true;
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Section* found = findSection(section);
    const int line = found ? findKey(*found, key) : -1;
    if (line >= 0) {
        found->lines.removeAt(line);
        found->keysBuilt = false; // later lines of the section moved up
    }
}

void IniFile::deleteSection(const QString& section) {
    // Only the first section of the name goes. It stays in m_sections marked removed, so stored
    // indices and nextSameName links stay valid.
    const QString name = lookupName(section);
    const auto index = m_sectionIndex.find(name);
    if (index == m_sectionIndex.end())
        return;
    Section& removed = m_sections[static_cast<size_t>(*index)];
    removed.removed = true;
    removed.lines.clear();
    removed.keys.clear();
    // A later section of the same name is the first one now.
    if (removed.nextSameName >= 0)
        *index = removed.nextSameName;
    else
        m_sectionIndex.erase(index);
}
