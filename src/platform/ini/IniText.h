#pragma once

#include "ContentChange.h"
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
// its bytes. Every other byte stays as it was. The file's content read again after another
// program changed it is taken at the cost of what changed.
class IniText {
public:
    using NamedValues = QList<QPair<QString, QString>>;
    struct Section {
        QString Name; // as its header holds it, unescaped
        NamedValues Values;
    };
    // A name whose section that counts changed, came or went in a reload.
    struct NameChange {
        QString Key;                       // as NameKey() gives it
        std::optional<QString> NameBefore; // the name of the section that counted before
    };

    void Load(const QByteArray& bytes);
    // The file's content anew, read as Load() reads it. The bytes that the new content shares
    // with the old at their start and at their end keep their sections and stay where they are,
    // so that a change of a few sections costs those sections. Gives back the names whose
    // section that counts differs; nothing when the whole file was read again (a change of its
    // coding or line ends, or of more sections than are worth following one by one).
    std::optional<QList<NameChange>> Reload(const ContentChange& change);
    // The same from the whole new content.
    std::optional<QList<NameChange>> Reload(const QByteArray& bytes);
    const QByteArray& Bytes() const { return m_bytes; }

    bool Has(const QString& name) const { return firstOfName(name) >= 0; }
    // What a section or key name is found by: names that give the same are one name.
    QString NameKey(const QString& name) const { return m_lines.lookupName(name); }
    // The section that counts for the name; nothing when there is none.
    std::optional<Section> Find(const QString& name) const;
    // The sections of the file, shadowed and removed ones with them: room enough for a list of
    // those that count.
    qsizetype SectionCount() const { return qsizetype(m_parts.size()); }
    // Each section that counts, in the file's order.
    void ForEachSection(const std::function<void(const Section&)>& visit) const;
    // Each section that counts, in the file's order, by its name with the value of its key of
    // the name given (the first such key; empty when it has none): one value of every section
    // read at the cost of the lines, with nothing else of them kept.
    void ForEachSectionValue(
        QStringView key,
        const std::function<void(const QString& name, const QString& value)>& visit) const;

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
    // A name that a change touches, as it stood before.
    struct Touched {
        std::vector<int> Before; // its parts, in the numbering before
        std::optional<QString> NameBefore;
        QByteArray BytesBefore; // of the part that counted
    };
    QString decode(QByteArrayView bytes, qsizetype begin, qsizetype size) const;
    void decodeInto(QByteArrayView bytes, QString& text) const;
    std::optional<QString> headerKey(QByteArrayView line, QString& text) const;
    std::vector<Part> scanParts(QByteArrayView bytes, qsizetype at, bool fromTop) const;
    void readLines(const Part& part, QString& text,
                   const std::function<bool(QStringView line, bool header)>& read) const;
    Section sectionOf(const Part& part) const;
    QString nameOf(const Part& part) const;
    int firstOfName(const QString& name) const;
    int partAt(qsizetype offset) const;
    std::vector<int> chainOf(const QString& key) const;
    void linkByName(int index);
    void relink(const QString& key, const std::vector<int>& parts);
    void replacePart(int index, const QByteArray& bytes);
    QHash<QString, Touched> touchedBy(int first, int last, const std::vector<Part>& fresh) const;
    QList<NameChange> splice(int first, int last, std::vector<Part> fresh, qsizetype growth,
                             const QHash<QString, Touched>& touched);

    QByteArray m_bytes;
    bool m_utf8 = false;        // marked as UTF-8
    IniFile m_lines{QString()}; // reads this file's lines as IniFile reads them
    QByteArray m_lineEnding = QByteArrayLiteral("\r\n");
    std::vector<Part> m_parts;    // in file order; the first holds the lines before any header
    QHash<QString, int> m_byName; // each name's part that counts
};
