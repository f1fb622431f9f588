#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

// An INI file with the private-profile semantics that stored files rely on:
// section and key names match regardless of case, the first match wins, values read
// trimmed and without surrounding quotes, writes keep every other line in place.
// Load, change in memory, save once: save() replaces the file atomically.
// Files are 8-bit, one byte a character; characters beyond that range are saved as "?".
class IniFile {
public:
    explicit IniFile(QString path);

    bool load(); // a missing file loads as empty and counts as success
    // False when the file could not be replaced, or when a write was refused since loading
    // (the other changes are saved all the same).
    bool save() const;

    const QString& path() const { return m_path; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // The leading signed whole number of the value; 0 when it has none, the default when missing.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    QStringList sectionNames() const;
    QList<QPair<QString, QString>> keyValues(const QString& section) const;

    // Refused (false, nothing changed) when the section, key or value holds CR or LF.
    bool writeString(const QString& section, const QString& key, const QString& value);
    void deleteKey(const QString& section, const QString& key);
    void deleteSection(const QString& section);

    static int leadingInteger(const QString& text);

private:
    // Where each section and each key of a section stand; names case-folded.
    struct Index {
        bool built = false;
        std::vector<int> headers; // every section header line, in order
        QHash<QString, int> sections;
        QHash<int, QHash<QString, int>> keys; // by header line, filled as sections are read
    };
    const Index& index() const;
    void changed();
    int findSection(const QString& section) const; // line index of the header, -1 when none
    int sectionEnd(int headerLine) const;          // line index after the section's last line
    int findKey(int headerLine, const QString& key) const; // -1 when none
    static bool isSectionHeader(const QString& line, QString* name = nullptr);
    static bool isKeyLine(const QString& line, QString* key = nullptr, QString* value = nullptr);

    QString m_path;
    QStringList m_lines;
    QString m_lineEnding = QStringLiteral("\r\n");
    bool m_refusedWrite = false;
    mutable Index m_index;
};
