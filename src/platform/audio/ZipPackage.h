#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Cart packages as libarchive writes zip files: deflated entries, no folders, no encryption.
// ZipPackageReader reads them.
namespace ZipPackage {

// An entry's content: the bytes given, or those of a file, read in blocks (a cart's audio).
struct Entry {
    QString Name;
    QByteArray Content;
    QString File;
};
using Entries = QList<Entry>;

// The package takes the path's place only once it is whole.
bool Write(const QString& path, const Entries& entries);

} // namespace ZipPackage
