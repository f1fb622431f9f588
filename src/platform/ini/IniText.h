#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// A settings file held whole as its bytes, with where each section stands, read as IniFile
// reads it: names match without case, the first section of a name counts and a removed one uncovers
// the next of its name. A change goes through an IniFile that holds only the section it touches
// and puts that section's bytes back where it stood (a section written anew keeps its place),
// so that a large file is changed at the cost of its section and saved at the cost of writing
// its bytes. Every other byte stays as it was.
class IniText {
public:
    using NamedValues = QList<QPair<QString, QString>>;
    struct Section {
        QString Name; // as its header holds it, unescaped
        NamedValues Values;
    };

    void Load(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }

    bool Has(const QString& name) const { return firstOfName(name) >= 0; }
    // What a section or key name is found by: names that give the same are one name.
    QString NameKey(const QString& name) const { return m_lines.lookupName(name); }
    // The section that counts for the name; nothing when there is none.
    std::optional<Section> Find(const QString& name) const;
    // Each section that counts, in the file's order.
    void ForEachSection(const std::function<void(const Section&)>& visit) const;

    // Hands the section of the name (an empty one at the end of the file when there is none)
    // to the edit, alone in an IniFile; an edit touches that section only. False, with nothing
    // changed, when the edit gives false.
    bool Write(const QString& name, const std::function<bool(IniFile&)>& edit);
    // False when there is no section of the name.
    bool Remove(const QString& name);

private:
    struct Part {
        qsizetype Begin = 0;
        qsizetype Size = 0;
        QString Key; // the name as sections are found by it; empty before the first header
        int NextOfName = -1;
        bool Shadowed = false; // an earlier part of its name counts
        bool Removed = false;
    };
    QString decode(qsizetype begin, qsizetype size) const;
    std::optional<QString> headerKey(qsizetype begin, qsizetype end) const;
    Section sectionOf(const Part& part) const;
    int firstOfName(const QString& name) const;
    void linkByName(int index);
    void replacePart(int index, const QByteArray& bytes);

    QByteArray m_bytes;
    bool m_utf8 = false;        // marked as UTF-8
    IniFile m_lines{QString()}; // reads this file's lines as IniFile reads them
    QByteArray m_lineEnding = QByteArrayLiteral("\r\n");
    std::vector<Part> m_parts;    // in file order; the first holds the lines before any header
    QHash<QString, int> m_byName; // each name's part that counts
};
