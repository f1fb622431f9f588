/*
 * Remembers the bytes last written to a local copy together with the file's stat identity. They
 * are given back once, and only while the same path still has that identity.
 */
#include "KeptLogCopy.h"

#include <QFile>

#include <sys/stat.h>

std::optional<KeptLogCopy::Identity> KeptLogCopy::identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Identity{static_cast<unsigned long long>(status.st_dev),
                    static_cast<unsigned long long>(status.st_ino),
                    static_cast<long long>(status.st_size),
                    static_cast<long long>(status.st_mtim.tv_sec),
                    static_cast<long long>(status.st_mtim.tv_nsec)};
}

void KeptLogCopy::Keep(const QString& path, const QByteArray& bytes) {
    const std::optional<Identity> identity = identityOf(path);
    // A size that differs from the bytes means the file is not just what was written, so nothing
    // is kept.
    if (!identity || identity->Size != bytes.size()) {
        *this = {};
        return;
    }
    m_path = path;
    m_bytes = bytes;
    m_identity = *identity;
}

std::optional<QByteArray> KeptLogCopy::Take(const QString& path) {
    // The exchange empties this object first, so every Take, whether it matches or not, forgets
    // the copy.
    KeptLogCopy kept = std::exchange(*this, {});
    if (kept.m_path.isEmpty() || kept.m_path != path || identityOf(path) != kept.m_identity)
        return std::nullopt;
    return kept.m_bytes;
}
