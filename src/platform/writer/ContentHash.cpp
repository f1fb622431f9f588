#include "ContentHash.h"

#include <QCryptographicHash>
#include <QFile>

namespace ContentHash {
namespace {

constexpr qint64 kBlockBytes = 1 << 20;

} // namespace

std::optional<QByteArray> of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Fast enough to read back a cart's audio beside its save; no one forges what it tells.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockBytes);
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), got));
    }
    return hash.result().toHex();
}

} // namespace ContentHash
