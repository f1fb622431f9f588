#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// An INI file with the private-profile semantics that stored files rely on:
// section and key names match regardless of case and of blanks around them, the first match
// wins, values read trimmed and without surrounding quotes, writes keep every other line in
// place. Any section or key name reads back as written (see IniNames).
// Load, change in memory, save once: save() replaces the file atomically.
// A file is read and written in its code page (one byte a character: other programs read these
// files), or in UTF-8 when it begins with the UTF-8 mark.
// The program's own stores (the registry stand-in) hold any text exactly as written, names and
// values alike, neither trimmed nor unquoted, and are kept in UTF-8, marked so. A store is read
// a character a well-formed UTF-8 sequence and a character any other byte, marked or not, so an
// older or hand-edited one reads as written and its next save keeps what every byte meant.
class FileReplacement;

class IniFile {
public:
    enum class Format { PrivateProfile, Store };

    explicit IniFile(QString path, Format format = Format::PrivateProfile);

    // A missing file loads as empty and counts as success. A file that cannot be read, or that is
    // in a form these files never take (marked as UTF-16 or UTF-32, the UTF-8 mark twice), loads as
    // empty, gives false, is said once in the debug log, and is never written by this object.
    bool load();
    // load() for a change that saveInto() the replacement puts in place, under the lock that
    // keeps another process from changing the file in between (FileChangeLock), which the
    // replacement holds until it is committed. False, with why in words, when the lock cannot be
    // had (nothing is loaded then) or the file cannot be read.
    bool loadForChange(FileReplacement& replacement, QString* why = nullptr);
    // Loads the file under its change lock, lets apply() change it and saves it, unless apply()
    // says that nothing changed: one value written by another process meanwhile is never lost.
    // False, with nothing changed, when the lock cannot be had.
    static bool change(const QString& path, Format format,
                       const std::function<bool(IniFile& ini)>& apply);
    // Loads the content of the file as read elsewhere, as load() would from the file.
    void loadContent(const QByteArray& bytes);
    // False when the file could not be replaced, or when a write was refused since loading
    // (the other changes are saved all the same). A file that cannot be written whole is left
    // as it was, and the reason goes to the log sink.
    bool save() const;
    // The same, except that a file that already holds exactly what would be written is left
    // alone, its time included.
    bool saveIfChanged() const;
    // The same as one of several files replaced together: written beside the file now, put in
    // place by the replacement's commit().
    bool saveInto(FileReplacement& replacement) const;

    const QString& path() const { return m_path; }
    // "'<file>' cannot be read: <why>" after a load that could not read the file; empty when it
    // could.
    QString readRefusal() const;
    // The file as save() writes it.
    QByteArray content() const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;
    // The leading signed whole number of the value; 0 when it has none, the default when missing.
    int readInt(const QString& section, const QString& key, int defaultValue) const;
    QStringList sectionNames() const;
    QList<QPair<QString, QString>> keyValues(const QString& section) const;
    // The same with each key as its line holds it, not unescaped: for files whose keys carry a
    // coding of their own (the codes of a serial control profile).
    QList<QPair<QString, QString>> storedKeyValues(const QString& section) const;

    // Refused (false, nothing changed) when the value holds CR or LF, or a character that the
    // file's code page cannot hold.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Why writeString would refuse the value, in words; empty when it would take it.
    QString refusalOf(const QString& value) const;
    // A write was refused since loading.
    bool refusedWrite() const { return m_refusedWrite; }
    void deleteKey(const QString& section, const QString& key);
    void deleteSection(const QString& section);

    static int leadingInteger(const QString& text);
    // Why a file of these bytes is in a form that these files never take (marked as UTF-16 or
    // UTF-32, the UTF-8 mark twice), in words; empty when it is not.
    static QString unreadableForm(QByteArrayView bytes);

    // The file's text read as this file reads it, for holders of its bytes of their own: the
    // bytes after the UTF-8 mark as text, a line's section name as the line holds it, a key
    // line's key and value as keyValues() gives them, and what a section is found by for a
    // name as a caller gives it and as a line holds it.
    QString decoded(QByteArrayView bytes) const;
    static bool isSectionHeader(QStringView line, QStringView* name = nullptr);
    bool readKeyLine(QStringView line, QString* key, QString* value) const;
    // The value of a key line whose key is the name given (letter case aside); false for any
    // other line. Nothing is made of a line that is not that key's.
    bool readKeyLine(QStringView line, QStringView key, QString* value) const;
    QString lookupName(const QString& name) const;
    static QString foldedStored(QStringView stored);

private:
    // The lines from one header to the next; the first section holds the lines before the
    // first header and has no header of its own. Sections and keys are indexed as the file
    // loads and kept up to date by every change, so that reading or writing n keys costs O(n).
    struct Section {
        QString header; // the header line as it stands
        bool hasHeader = false;
        bool removed = false;
        QString name;          // case-folded
        int nextSameName = -1; // the next section of the same name, which a delete uncovers
        QStringList lines;
        // Each case-folded key to its first line; built on the first look-up in the section.
        mutable QHash<QString, int> keys;
        mutable bool keysBuilt = false;
    };
    void clear();
    bool write(const QByteArray& bytes) const;
    Section* findSection(const QString& section);
    const Section* findSection(const QString& section) const;
    static const QHash<QString, int>& keysOf(const Section& section);
    int findKey(const Section& section, const QString& key) const; // -1 when none
    // The key's value, unquoted; false when the section or the key is missing.
    bool findValue(const QString& section, const QString& key, QString* value) const;
    QList<QPair<QString, QString>> keyLines(const QString& section, bool unescaped) const;
    static bool isKeyLine(QStringView line, QStringView* key = nullptr,
                          QStringView* value = nullptr);
    QString valueOf(QStringView value) const; // as the format reads the text after "="
    static QString folded(QStringView name);

    QString m_path;
    Format m_format;
    bool m_utf8 = false;                // how this file is read and written
    std::vector<Section> m_sections;    // in file order; never empty
    QHash<QString, int> m_sectionIndex; // case-folded name to its first section still there
    QString m_lineEnding = QStringLiteral("\r\n");
    bool m_refusedWrite = false;
    bool m_unreadable = false; // the last load could not read the file
    QString m_unreadableReason;
};
