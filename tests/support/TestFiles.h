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

// Which file stands at the path and when it was last written (its inode and modification time
// to the nanosecond): a file replaced or written to gets another; empty when there is none.
QByteArray stamp(const QString& path);

} // namespace TestFiles
