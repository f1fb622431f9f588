#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a file holds, in a few bytes: two files with the same hash hold the same bytes. Tells an
// edit made in place (its size and modification time set back) from the content it replaced,
// where the file's stamp cannot.
namespace ContentHash {

// The hash of the file's bytes in hexadecimal digits; nothing when it cannot be read whole.
std::optional<QByteArray> of(const QString& path);

} // namespace ContentHash
