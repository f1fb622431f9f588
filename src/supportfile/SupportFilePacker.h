#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Packs the files of a support file into one zip through libarchive, in the order they were
// added, each read and written in blocks. The zip is written beside its destination and put in
// place only when whole: a cancel, an unreadable file or a full disk leaves no partial zip.
class SupportFilePacker {
public:
    enum class Result {
        Packed,
        Cancelled,
        Failed,
    };
    // Percent packed (0 to 100); returns true to cancel.
    using Progress = std::function<bool(int percent)>;

    // A file from disk, stored under the entry name given, else under its own name without
    // folders (numbered when a name repeats). Only a regular file is packed: anything else
    // (a link, a folder, a device, a named pipe) fails the packing.
    void AddFile(const QString& path, const QString& entryName = QString());
    // A text made by the program (the registry branch, the list of what was left out).
    void AddText(const QString& entryName, const QByteArray& content);
    const QStringList& EntryNames() const { return m_entryNames; }

    Result Pack(const QString& zipPath, const Progress& progress);
    // While Pack runs: the entry being packed and how much of it (0 to 100), for the progress.
    const QString& CurrentEntry() const { return m_currentEntry; }
    int CurrentEntryPercent() const { return m_currentEntryPercent; }
    const QString& ErrorString() const { return m_error; }

private:
    struct Item {
        QString entryName;
        QString path;       // read from disk when not empty
        QByteArray content; // else this
    };
    QString uniqueName(const QString& name);
    Result failed(const QString& error);

    QList<Item> m_items;
    QStringList m_entryNames;
    QString m_error;
    QString m_currentEntry;
    int m_currentEntryPercent = 0;
};
