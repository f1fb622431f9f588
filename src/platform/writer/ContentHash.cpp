#include "ContentHash.h"

#include <QFile>

namespace ContentHash {
namespace {

constexpr qint64 kBlockBytes = 1 << 20;

} // namespace

// Fast enough to read back a cart's audio beside its save; no one forges what it tells.
QCryptographicHash begin() {
    return QCryptographicHash(QCryptographicHash::Blake2b_256);
}

QByteArray text(const QCryptographicHash& hash) {
    return hash.result().toHex();
}

std::optional<QByteArray> of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash = begin();
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockBytes);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), got));
    }
    return text(hash);
}

std::optional<Written> Written::Of(int fd, const QCryptographicHash& hash) {
    const std::optional<FileStamp> stamp = FileStamp::OfOpen(fd);
    if (!stamp)
        return std::nullopt;
    return Written{text(hash), *stamp, FileStamp::ClockNs()};
}

bool Written::StandsFor(const QString& path) const {
    const std::optional<FileStamp> now = FileStamp::Of(path, FileStamp::Links::NotFollowed);
    return now && *now == Stamp && !Stamp.MayChangeUnseenAfter(KnownAtNs);
}

} // namespace ContentHash
