#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Files that tests prepare and read back.
namespace TestFiles {

// The file's bytes; empty when it cannot be read.
QByteArray read(const QString& path);

// Writes the bytes, making the folders first; a failure fails the test.
void write(const QString& path, const QByteArray& content);

// Sets the file's modification time; a failure fails the test.
void setModified(const QString& path, const QDateTime& time);

} // namespace TestFiles
