#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Minimal zip files for cart packages: deflated entries, no folders, no encryption.
namespace ZipPackage {

using Entries = QList<QPair<QString, QByteArray>>; // name, content

bool Write(const QString& path, const Entries& entries);
// False for anything but a well-formed zip whose entries are stored or deflated.
bool Read(const QString& path, Entries& entries);

} // namespace ZipPackage
