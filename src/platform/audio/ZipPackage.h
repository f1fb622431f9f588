#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Cart packages as libarchive writes zip files: deflated entries, no folders, no encryption.
// ZipPackageReader reads them.
namespace ZipPackage {

using Entries = QList<QPair<QString, QByteArray>>; // name, content

bool Write(const QString& path, const Entries& entries);

} // namespace ZipPackage
