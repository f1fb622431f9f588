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
// The file's modification time to the nanosecond, and setting it back to that, as `cp -p` or
// `touch -r` do after a write; a failure fails the test.
qint64 modifiedNs(const QString& path);
void setModifiedNs(const QString& path, qint64 nanoseconds);

// Which file stands at the path and when it was last written (its inode and modification time
// to the nanosecond): a file replaced or written to gets another; empty when there is none.
QByteArray stamp(const QString& path);

// Waits until a change of the file from now on would show in its stamp: until the file
// system's clock has left the tick of the file's last change. A failure fails the test.
void waitUntilSettled(const QString& path);

} // namespace TestFiles
