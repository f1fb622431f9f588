#pragma once

#include <QByteArray>
#include <QString>

// Writes that are checked to their last byte. A write to a nearly full disk may take part of the
// data and fail only on the next call; these report that as the failure it is.
namespace FileWrite {

// The path as the system's calls take it.
QByteArray systemName(const QString& path);
// The bytes written to the open file: all of them, or as many as went in before an error, whose
// number then goes to error when given.
qsizetype writeAll(int fd, const QByteArray& data, int* error = nullptr);
// Flushes the open file to the disk and closes it: 0, or the number of the first error.
int syncAndClose(int fd);
// Flushes the folder's list of names to the disk where the file system allows it, so that a
// file made in it stays made after a power cut.
void syncFolder(const QString& folder);
// The file's content, owner and mode copied into the open, empty file, flushed to the disk: 0,
// or the number of the first error (EPERM where its owner could not use the copy, FileOwner).
int copyInto(const QString& from, int fd);
// Whether the open file is the one at the name still: neither removed nor replaced since.
bool isAtItsName(int fd, const QByteArray& name);
// The system's text for an error number; a full disk is named as such.
QString errorText(int error);

// Appends the record at the end of the file (created when missing) whole or not at all: a
// record that could be written only in part is cut off again, so that the next one never
// continues it. False, with the reason in error when given, when it was not appended.
bool appendWhole(const QString& path, const QByteArray& record, QString* error = nullptr);

} // namespace FileWrite
