#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class FileReplacement;

// A cart package read through libarchive. Its whole directory is checked before anything is
// unpacked, and entries are unpacked in blocks, so that a package costs no more memory than a
// block whatever it declares.
class ZipPackageReader {
public:
    struct Entry {
        QString Name;
        qint64 Size = 0; // as the directory declares it
    };

    explicit ZipPackageReader(QString path);

    // Reads the directory: false for anything but a zip whose entries have names of their own
    // and declared sizes that together stay within what a cart's audio can need.
    bool Open();
    const QList<Entry>& Entries() const { return m_entries; }

    // The entry's content when it holds at most maxBytes (a record, not audio).
    std::optional<QByteArray> Content(const QString& name, qint64 maxBytes) const;
    // The entry's content written to the file, whole or not at all: a content that is cut,
    // damaged or longer than declared leaves no file. The reason of a failure goes to error.
    bool Unpack(const QString& name, const QString& file, QString* error = nullptr) const;
    // The same through the replacement given, which holds the file while it lives.
    bool Unpack(const QString& name, FileReplacement& into, const QString& file,
                QString* error = nullptr) const;

private:
    const Entry* find(const QString& name) const;

    QString m_path;
    QList<Entry> m_entries;
};
