#pragma once

#include <QByteArray>
#include <QString>

// Writes that are checked to their last byte. A write to a nearly full disk may take part of the
// data and fail only on the next call; these report that as the failure it is.
namespace FileWrite {

// The bytes written to the open file: all of them, or as many as went in before an error, whose
// number then goes to error when given.
qsizetype writeAll(int fd, const QByteArray& data, int* error = nullptr);
// Flushes the open file to the disk and closes it: 0, or the number of the first error.
int syncAndClose(int fd);
// The system's text for an error number.
QString errorText(int error);

// Appends the record at the end of the file (created when missing) whole or not at all: a
// record that could be written only in part is cut off again, so that the next one never
// continues it. False, with the reason in error when given, when it was not appended.
bool appendWhole(const QString& path, const QByteArray& record, QString* error = nullptr);

} // namespace FileWrite
