#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The key that signs the records of files replaced together, so that a recovery acts only on a
// record that this installation wrote: anyone who can put a file into a folder of the program's
// (a split's log folder on a share) could otherwise name a file there that the recovery removes.
// It lies in a file of the user's own data root that only the user can read, made on first need
// as a file of its own put in place by rename.
namespace RecordKey {

// The keyed hash of the text, in hexadecimal digits, with the key as its file stands now (read
// at every signing: a key put in place while the program runs is the one the next start checks
// with); nothing, with the reason in error when given, when the key can be neither read nor
// made.
std::optional<QByteArray> sign(const QByteArray& text, QString* error = nullptr);

// "<data root>/.tavrin-record-key"
QString keyFile();

} // namespace RecordKey
