#include "IniText.h"

#include "IniFile.h"
#include "IniNames.h"

namespace {

const QByteArray kUtf8TextMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The blanks that IniFile trims off a line, as far as plain ASCII goes.
bool isAsciiBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

QString IniText::decode(qsizetype begin, qsizetype size) const {
    return m_lines.decoded(QByteArrayView(m_bytes).sliced(begin, size));
}

// Most lines are told from a header by their first byte that is not blank: only a "[" or a
// byte beyond ASCII (a blank of another kind may come first) needs the line read as IniFile
// reads it.
std::optional<QString> IniText::headerKey(qsizetype begin, qsizetype end) const {
    qsizetype first = begin;
    while (first < end && isAsciiBlank(m_bytes.at(first)))
        ++first;
    if (first == end || (m_bytes.at(first) != '[' && uchar(m_bytes.at(first)) < 0x80))
        return std::nullopt;
    const QString line = decode(begin, end - begin);
    QStringView name;
    if (!IniFile::isSectionHeader(line, &name))
        return std::nullopt;
    return IniFile::foldedStored(name);
}

void IniText::Load(const QByteArray& bytes) {
    m_bytes = bytes;
    m_utf8 = m_bytes.startsWith(kUtf8TextMark);
    m_lines.loadContent(m_utf8 ? kUtf8TextMark : QByteArray());
    m_lineEnding = m_bytes.contains("\r\n") || !m_bytes.contains('\n') ? QByteArrayLiteral("\r\n")
                                                                       : QByteArrayLiteral("\n");
    m_parts.assign(1, Part{});
    m_byName.clear();
    // Room for as many sections as lines begin with "[", so that no index grows on the way.
    const qsizetype headers = m_bytes.count("\n[") + 1;
    m_parts.reserve(size_t(headers) + 1);
    m_byName.reserve(headers);
    qsizetype begin = m_utf8 ? kUtf8TextMark.size() : 0;
    while (begin < m_bytes.size()) {
        const qsizetype newline = m_bytes.indexOf('\n', begin);
        const qsizetype next = newline < 0 ? m_bytes.size() : newline + 1;
        qsizetype end = newline < 0 ? m_bytes.size() : newline;
        if (end > begin && m_bytes.at(end - 1) == '\r')
            --end;
        if (std::optional<QString> key = headerKey(begin, end)) {
            m_parts.back().Size = begin - m_parts.back().Begin;
            const int index = int(m_parts.size());
            m_parts.push_back(Part{begin, 0, std::move(*key)});
            linkByName(index);
        }
        begin = next;
    }
    m_parts.back().Size = m_bytes.size() - m_parts.back().Begin;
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

// The first line of a part is its header.
IniText::Section IniText::sectionOf(const Part& part) const {
    const QString text = decode(part.Begin, part.Size);
    Section section;
    QString key;
    QString value;
    for (qsizetype begin = 0; begin < text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), begin);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        QStringView line = QStringView(text).mid(begin, end - begin);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringView name;
        if (begin == 0 && IniFile::isSectionHeader(line, &name))
            section.Name = IniNames::Unescaped(name);
        else if (m_lines.readKeyLine(line, &key, &value))
            section.Values.append({key, value});
        begin = next;
    }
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
