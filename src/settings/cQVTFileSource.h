#pragma once

#include "ILogItems.h"
#include "cTextField.h"
#include "cTextFieldSource.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <utility>
#include <vector>

class IniFile;

// Reads the items on air now and next from a file that another system writes (the control
// source), whenever it changes: each item's fields are cut out by the text-field definitions
// of the serial control profile. The first item of LogItems is the current one.
class cQVTFileSource {
public:
    // A source file is read only as far as this; its items are limited likewise.
    static constexpr qint64 kMaxSourceBytes = 1024 * 1024;
    static constexpr int kMaxItems = 1000;

    cQVTFileSource();

    const QString& SourceLocation() const { return m_sourceLocation; }
    // Another location is read at the next check, whatever its file's time.
    void SetSourceLocation(const QString& location);
    // The file's time at its last read; invalid (0) at first, and to have it read again.
    const QDateTime& SourceLastModified() const { return m_sourceLastModified; }
    void SetSourceLastModified(const QDateTime& time) { m_sourceLastModified = time; }
    const LogItemsPtr& LogItems() const { return m_logItems; }

    // Takes the source settings and item definitions from a serial control profile.
    bool ReadFromConfigFile(const QString& fileName);
    // Rebuilds LogItems when the file has changed (in preview mode, whatever its time).
    bool CheckSource(bool previewMode);

private:
    enum Field { Title, Artist, Type, Status, HDReference, Length, kFieldCount };
    using QVTItemDefinition = std::array<cTextField, kFieldCount>;

    bool readSourceText(bool previewMode, QString& text);
    QStringList itemTexts(const QString& fileText) const;
    // What one check has already cut and trimmed of a text that every definition shares.
    struct SourceCache {
        explicit SourceCache(const QString& text) : fields(text) {}
        cTextFieldSource fields;
        QHash<std::pair<const QChar*, qsizetype>, QString> trimmed;
    };
    void addItem(QVTItemDefinition& definition, const QString& text, bool first,
                 SourceCache* cache);

    QString m_sourceLocation;
    QDateTime m_sourceLastModified;
    LogItemsPtr m_logItems;
    bool m_linePerItem = false;
    std::vector<QVTItemDefinition> m_definitions{1};
};
