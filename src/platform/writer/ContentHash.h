#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <optional>

// What a file holds, in a few bytes: two files with the same hash hold the same bytes. Tells an
// edit made in place (its size and modification time set back) from the content it replaced,
// where the file's stamp cannot.
namespace ContentHash {

// The hash of the file's bytes in hexadecimal digits; nothing when it cannot be read whole.
std::optional<QByteArray> of(const QString& path);

// A hash that takes a content block by block as it is written: text() of it is what of() gives
// for a file that holds the same bytes.
QCryptographicHash begin();
QByteArray text(const QCryptographicHash& hash);

// The hash of a file taken as its writer wrote it, which spares reading the file back: it
// stands for the file as long as nobody wrote to it since, and the file's stamp tells that.
struct Written {
    QByteArray Hash;
    FileStamp Stamp;
    qint64 KnownAtNs = 0; // FileStamp::ClockNs() once the stamp was taken

    // The open file, written whole and synced, whose bytes the hash took in; nothing when the
    // file cannot be stamped.
    static std::optional<Written> Of(int fd, const QCryptographicHash& hash);
    // Whether the file at path is still the one hashed, untouched: a change made in the same
    // tick of the file system's clock as the last write would leave its stamp as it was, so
    // until that tick has passed nothing stands.
    bool StandsFor(const QString& path) const;
};

} // namespace ContentHash
