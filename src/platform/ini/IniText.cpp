#include "IniText.h"

#include "IniFile.h"
#include "IniNames.h"

#include <algorithm>
#include <cstring>

namespace {

const QByteArray kUtf8TextMark = QByteArrayLiteral("\xEF\xBB\xBF");
// A reload that touches more sections than this reads the file whole: faster than following
// each of them.
constexpr size_t kMostPartsFollowed = 1000;
constexpr qsizetype kCompareBlock = 4096;

// The blanks that IniFile trims off a line, as far as plain ASCII goes.
bool isAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QByteArray lineEndingOf(const QByteArray& bytes) {
    return bytes.contains("\r\n") || !bytes.contains('\n') ? QByteArrayLiteral("\r\n")
                                                           : QByteArrayLiteral("\n");
}

// How many bytes a and b share at their start.
qsizetype commonPrefix(QByteArrayView a, QByteArrayView b) {
    const qsizetype size = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at + kCompareBlock <= size &&
           std::memcmp(a.data() + at, b.data() + at, kCompareBlock) == 0)
        at += kCompareBlock;
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// How many bytes a and b share at their end, beside the first `taken` bytes of each.
qsizetype commonSuffix(QByteArrayView a, QByteArrayView b, qsizetype taken) {
    const qsizetype size = std::min(a.size(), b.size()) - taken;
    const char* aEnd = a.data() + a.size();
    const char* bEnd = b.data() + b.size();
    qsizetype at = 0;
    while (at + kCompareBlock <= size &&
           std::memcmp(aEnd - at - kCompareBlock, bEnd - at - kCompareBlock, kCompareBlock) == 0)
        at += kCompareBlock;
    while (at < size && aEnd[-at - 1] == bEnd[-at - 1])
        ++at;
    return at;
}

} // namespace

QString IniText::decode(QByteArrayView bytes, qsizetype begin, qsizetype size) const {
    return m_lines.decoded(bytes.sliced(begin, size));
}

// Into a text that keeps its room from one call to the next, so that a read of every section
// makes nothing new a line: plain ASCII, and any byte of the code page, is a character a byte.
void IniText::decodeInto(QByteArrayView bytes, QString& text) const {
    text.resize(bytes.size());
    std::transform(bytes.cbegin(), bytes.cend(), text.data(),
                   [](char c) { return QChar(uchar(c)); });
    if (m_utf8 &&
        !std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
        text = m_lines.decoded(bytes);
}

// Most lines are told from a header by their first byte that is not blank: only a "[" or a
// byte beyond ASCII (a blank of another kind may come first) needs the line read as IniFile
// reads it.
std::optional<QString> IniText::headerKey(QByteArrayView line, QString& text) const {
    qsizetype first = 0;
    while (first < line.size() && isAsciiBlank(line.at(first)))
        ++first;
    if (first == line.size() || (line.at(first) != '[' && uchar(line.at(first)) < 0x80))
        return std::nullopt;
    decodeInto(line, text);
    QStringView name;
    if (!IniFile::isSectionHeader(text, &name))
        return std::nullopt;
    return IniFile::foldedStored(name);
}

// The parts of the bytes, which stand at `at` in the file: from the top of the file, the lines
// before the first header first; otherwise the bytes begin with a header.
std::vector<IniText::Part> IniText::scanParts(QByteArrayView bytes, qsizetype at,
                                              bool fromTop) const {
    std::vector<Part> parts;
    // Room for as many sections as there are "[", so that nothing grows on the way, and in a
    // whole file for sections added later, so that the next one does not move them all. (A
    // count of "\n[" sets up a search of its own for each one it finds.)
    const size_t headers = size_t(std::count(bytes.cbegin(), bytes.cend(), '[')) + 2;
    parts.reserve(fromTop ? headers + headers / 8 + 16 : headers);
    QString text;
    qsizetype line = 0;
    if (fromTop) {
        parts.push_back(Part{});
        line = m_utf8 ? kUtf8TextMark.size() : 0;
    }
    while (line < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', line);
        const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
        qsizetype stop = newline < 0 ? bytes.size() : newline;
        if (stop > line && bytes.at(stop - 1) == '\r')
            --stop;
        if (std::optional<QString> key = headerKey(bytes.sliced(line, stop - line), text)) {
            if (!parts.empty())
                parts.back().Size = at + line - parts.back().Begin;
            parts.push_back(Part{at + line, 0, std::move(*key)});
        }
        line = next;
    }
    parts.back().Size = at + bytes.size() - parts.back().Begin;
    return parts;
}

void IniText::Load(const QByteArray& bytes) {
    m_bytes = bytes;
    m_utf8 = m_bytes.startsWith(kUtf8TextMark);
    m_lines.loadContent(m_utf8 ? kUtf8TextMark : QByteArray());
    m_lineEnding = lineEndingOf(m_bytes);
    m_parts = scanParts(m_bytes, 0, true);
    m_byName.clear();
    m_byName.reserve(qsizetype(m_parts.capacity()));
    for (size_t index = 1; index < m_parts.size(); ++index)
        linkByName(int(index));
}

// The last part that begins at or before the offset: the part that holds that byte.
int IniText::partAt(qsizetype offset) const {
    const auto after =
        std::upper_bound(m_parts.cbegin(), m_parts.cend(), offset,
                         [](qsizetype at, const Part& part) { return at < part.Begin; });
    return int(after - m_parts.cbegin()) - 1;
}

std::optional<QList<IniText::NameChange>> IniText::Reload(const QByteArray& bytes) {
    if (m_parts.empty()) {
        Load(bytes);
        return std::nullopt;
    }
    ContentChange change;
    change.SharedStart = commonPrefix(m_bytes, bytes);
    change.SharedEnd = commonSuffix(m_bytes, bytes, change.SharedStart);
    change.Between =
        bytes.mid(change.SharedStart, bytes.size() - change.SharedStart - change.SharedEnd);
    return Reload(change);
}

// The parts that the change may have touched are read again: from the one before the part that
// holds the last shared byte of the start (whose header line lies in the shared start,
// unchanged) up to the first whose header lies in the shared end, whose line is then the same
// and still begins a section. The bytes change where they stand.
std::optional<QList<IniText::NameChange>> IniText::Reload(const ContentChange& change) {
    const qsizetype size = m_bytes.size();
    const qsizetype sharedEnd = size - change.SharedEnd;
    if (m_parts.empty()) {
        Load(change.Between);
        return std::nullopt;
    }
    if (change.SharedStart == sharedEnd && change.Between.isEmpty())
        return QList<NameChange>();
    int first = change.SharedStart == 0 ? 0 : partAt(change.SharedStart - 1);
    if (first > 0)
        first = m_parts[size_t(first)].Begin > 0 ? partAt(m_parts[size_t(first)].Begin - 1) : 0;
    const int last = partAt(sharedEnd) + 1;
    const qsizetype begin = m_parts[size_t(first)].Begin;
    const qsizetype end = size_t(last) < m_parts.size() ? m_parts[size_t(last)].Begin : size;
    const QByteArray window = m_bytes.mid(begin, change.SharedStart - begin) + change.Between +
                              m_bytes.mid(sharedEnd, end - sharedEnd);
    std::vector<Part> fresh = scanParts(window, begin, first == 0);
    std::optional<QHash<QString, Touched>> touched;
    if (size_t(last - first) + fresh.size() <= kMostPartsFollowed)
        touched = touchedBy(first, last, fresh);
    m_bytes.replace(change.SharedStart, sharedEnd - change.SharedStart, change.Between);
    if (!touched || m_bytes.startsWith(kUtf8TextMark) != m_utf8 ||
        lineEndingOf(m_bytes) != m_lineEnding) {
        Load(m_bytes);
        return std::nullopt;
    }
    return splice(first, last, std::move(fresh), m_bytes.size() - size, *touched);
}

// The names of the parts first to last (not included) and of the fresh ones, each with its
// parts and the part that counts as they stand before the change.
QHash<QString, IniText::Touched> IniText::touchedBy(int first, int last,
                                                    const std::vector<Part>& fresh) const {
    QHash<QString, Touched> touched;
    const auto touch = [&](const QString& key) {
        if (touched.contains(key))
            return;
        Touched names{chainOf(key), std::nullopt, QByteArray()};
        if (!names.Before.empty()) {
            const Part& counted = m_parts[size_t(names.Before.front())];
            names.NameBefore = nameOf(counted);
            names.BytesBefore = m_bytes.mid(counted.Begin, counted.Size);
        }
        touched.insert(key, std::move(names));
    };
    // The lines before the first header (part 0) have no name.
    for (int index = std::max(first, 1); index < last; ++index)
        touch(m_parts[size_t(index)].Key);
    for (size_t index = first == 0 ? 1 : 0; index < fresh.size(); ++index)
        touch(fresh[index].Key);
    return touched;
}

// Parts first to last (not included) make room for the fresh ones; the names of both have their
// parts linked anew.
QList<IniText::NameChange> IniText::splice(int first, int last, std::vector<Part> fresh,
                                           qsizetype growth,
                                           const QHash<QString, Touched>& touched) {
    const int added = int(fresh.size());
    const int shift = added - (last - first);
    m_parts.erase(m_parts.begin() + first, m_parts.begin() + last);
    m_parts.insert(m_parts.begin() + first, std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    for (size_t index = size_t(first + added); index < m_parts.size(); ++index)
        m_parts[index].Begin += growth;
    const auto moved = [&](int index) { return index >= last ? index + shift : index; };
    if (shift != 0) {
        for (Part& part : m_parts) {
            if (part.NextOfName >= 0)
                part.NextOfName = moved(part.NextOfName);
        }
        for (auto name = m_byName.begin(); name != m_byName.end(); ++name)
            *name = moved(*name);
    }

    const int firstNamed = std::max(first, 1);
    QList<NameChange> changes;
    for (auto name = touched.cbegin(); name != touched.cend(); ++name) {
        std::vector<int> parts;
        for (const int index : name->Before) {
            if (index < first)
                parts.push_back(index);
        }
        for (int index = firstNamed; index < first + added; ++index) {
            if (m_parts[size_t(index)].Key == name.key())
                parts.push_back(index);
        }
        for (const int index : name->Before) {
            if (index >= last)
                parts.push_back(index + shift);
        }
        relink(name.key(), parts);
        const auto inWindow = [&](const std::vector<int>& indices, int end) {
            return !indices.empty() && indices.front() >= first && indices.front() < end;
        };
        const bool was = inWindow(name->Before, last);
        const bool is = inWindow(parts, first + added);
        // A part read again as it was (a neighbour of the change) is no change.
        const bool same = was && is &&
                          name->BytesBefore ==
                              QByteArrayView(m_bytes).sliced(m_parts[size_t(parts.front())].Begin,
                                                             m_parts[size_t(parts.front())].Size);
        if ((was || is) && !same)
            changes.append({name.key(), name->NameBefore});
    }
    return changes;
}

std::vector<int> IniText::chainOf(const QString& key) const {
    std::vector<int> chain;
    for (int index = m_byName.value(key, -1); index >= 0; index = m_parts[size_t(index)].NextOfName)
        chain.push_back(index);
    return chain;
}

// The parts of a name in file order: the first counts, the others are shadowed by it.
void IniText::relink(const QString& key, const std::vector<int>& parts) {
    if (parts.empty()) {
        m_byName.remove(key);
        return;
    }
    m_byName.insert(key, parts.front());
    for (size_t at = 0; at < parts.size(); ++at) {
        Part& part = m_parts[size_t(parts[at])];
        part.Shadowed = at > 0;
        part.NextOfName = at + 1 < parts.size() ? parts[at + 1] : -1;
    }
}

QString IniText::nameOf(const Part& part) const {
    const qsizetype newline = QByteArrayView(m_bytes).sliced(part.Begin, part.Size).indexOf('\n');
    QString line = decode(m_bytes, part.Begin, newline < 0 ? part.Size : newline);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    QStringView name;
    IniFile::isSectionHeader(line, &name);
    return IniNames::Unescaped(name);
}

// A part of a name that has one already comes after it, and is shadowed by it.
void IniText::linkByName(int index) {
    Part& part = m_parts[size_t(index)];
    const auto first = m_byName.constFind(part.Key);
    if (first == m_byName.cend()) {
        m_byName.insert(part.Key, index);
        return;
    }
    part.Shadowed = true;
    int last = *first;
    while (m_parts[size_t(last)].NextOfName >= 0)
        last = m_parts[size_t(last)].NextOfName;
    m_parts[size_t(last)].NextOfName = index;
}

// The first line of a part is its header. Lines go to the reader, without their line ends,
// until it has had enough; they stand in the text given, whose room serves the next part.
void IniText::readLines(const Part& part, QString& text,
                        const std::function<bool(QStringView line, bool header)>& read) const {
    decodeInto(QByteArrayView(m_bytes).sliced(part.Begin, part.Size), text);
    for (qsizetype begin = 0; begin < text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(begin, end - begin);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!read(line, begin == 0))
            return;
        begin = next;
    }
}

IniText::Section IniText::sectionOf(const Part& part) const {
    Section section;
    QString text;
    QString key;
    QString value;
    readLines(part, text, [&](QStringView line, bool header) {
        QStringView name;
        if (header && IniFile::isSectionHeader(line, &name))
            section.Name = IniNames::Unescaped(name);
        else if (m_lines.readKeyLine(line, &key, &value))
            section.Values.append({key, value});
        return true;
    });
    return section;
}

int IniText::firstOfName(const QString& name) const {
    return m_byName.value(m_lines.lookupName(name), -1);
}

std::optional<IniText::Section> IniText::Find(const QString& name) const {
    const int index = firstOfName(name);
    if (index < 0)
        return std::nullopt;
    return sectionOf(m_parts[size_t(index)]);
}

void IniText::ForEachSection(const std::function<void(const Section&)>& visit) const {
    for (size_t index = 1; index < m_parts.size(); ++index) {
        const Part& part = m_parts[index];
        if (!part.Removed && !part.Shadowed)
            visit(sectionOf(part));
    }
}

void IniText::ForEachSectionValue(
    QStringView key,
    const std::function<void(const QString& name, const QString& value)>& visit) const {
    QString text;
    for (size_t index = 1; index < m_parts.size(); ++index) {
        const Part& part = m_parts[index];
        if (part.Removed || part.Shadowed)
            continue;
        QString name;
        QString value;
        readLines(part, text, [&](QStringView line, bool header) {
            QStringView stored;
            if (header && IniFile::isSectionHeader(line, &stored)) {
                // A name as its key holds it (a cart's number) shares the key's text.
                name = stored == part.Key ? part.Key : IniNames::Unescaped(stored);
                return true;
            }
            return !m_lines.readKeyLine(line, key, &value);
        });
        visit(name, value);
    }
}

// The section alone in an IniFile, or an empty file for a section to add. That one holds one
// blank line so that the IniFile ends its lines as this file does: it comes back first.
bool IniText::Write(const QString& name, const std::function<bool(IniFile&)>& edit) {
    const int index = firstOfName(name);
    const QByteArray mark = m_utf8 ? kUtf8TextMark : QByteArray();
    QByteArray section =
        index < 0 ? m_lineEnding
                  : m_bytes.mid(m_parts[size_t(index)].Begin, m_parts[size_t(index)].Size);
    if (!section.endsWith('\n'))
        section += m_lineEnding; // the last line of a file may have no line end
    IniFile ini{QString()};
    ini.loadContent(mark + section);
    if (!edit(ini))
        return false;
    QByteArray written = ini.content().sliced(mark.size());
    if (index >= 0) {
        replacePart(index, written);
        return true;
    }
    written.remove(0, m_lineEnding.size());
    if (written.isEmpty())
        return true;
    if (!m_bytes.isEmpty() && !m_bytes.endsWith('\n'))
        replacePart(int(m_parts.size()) - 1,
                    m_bytes.mid(m_parts.back().Begin, m_parts.back().Size) + m_lineEnding);
    m_parts.push_back(Part{m_bytes.size(), written.size(), m_lines.lookupName(name)});
    linkByName(int(m_parts.size()) - 1);
    m_bytes += written;
    return true;
}

bool IniText::Remove(const QString& name) {
    const int index = firstOfName(name);
    if (index < 0)
        return false;
    replacePart(index, QByteArray());
    return true;
}

// A part that ends up empty is removed, and the next part of its name counts.
void IniText::replacePart(int index, const QByteArray& bytes) {
    Part& part = m_parts[size_t(index)];
    const qsizetype growth = bytes.size() - part.Size;
    m_bytes.replace(part.Begin, part.Size, bytes);
    part.Size = bytes.size();
    for (size_t later = size_t(index) + 1; later < m_parts.size(); ++later)
        m_parts[later].Begin += growth;
    if (!bytes.isEmpty() || index == 0)
        return;
    part.Removed = true;
    if (part.NextOfName >= 0) {
        m_byName.insert(part.Key, part.NextOfName);
        m_parts[size_t(part.NextOfName)].Shadowed = false;
    } else {
        m_byName.remove(part.Key);
    }
}
