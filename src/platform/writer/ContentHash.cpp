/*
 * Turns a file's bytes into hash text and tells hash kinds apart by that text. New hashes are
 * XXH3-128, written as "xxh3-128:" plus 32 lowercase hex digits. Bare 64-digit BLAKE2b-256 texts
 * are recognised and recomputed when asked for. Files are read in fixed blocks into either hash.
 * Stream keeps an XXH3 state that is freed through a custom deleter. Written pairs a Stream's text
 * with the file's stamp, so the file does not need to be read back while the stamp shows it
 * untouched.
 */
#include "ContentHash.h"

#include <QCryptographicHash>
#include <QFile>

#include <xxhash.h>

#include <algorithm>

namespace ContentHash {
namespace {

// 1 << 20 = 1,048,576 bytes per read, in one buffer reused for every block.
constexpr qint64 kBlockBytes = 1 << 20;
constexpr QByteArrayView kXxh3Name = "xxh3-128:";
constexpr qsizetype kXxh3Digits = 32;
constexpr qsizetype kBlake2bDigits = 64;

// Only lowercase digits pass, so "ABCD" is refused; toHex writes lowercase, so texts made here
// pass.
bool isHexadecimal(QByteArrayView text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Feeds the file's bytes to add block by block; false when it cannot be read whole.
template <typename Add> bool readWhole(const QString& path, const Add& add) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Left uninitialised: only the got bytes that read wrote are passed on.
    QByteArray block(kBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockBytes);
        // A read error partway through fails the whole read, so no hash of part of a file is ever
        // returned.
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        add(QByteArrayView(block.constData(), got));
    }
}

} // namespace

std::optional<Kind> kindOf(const QByteArray& text) {
    if (text.startsWith(kXxh3Name)) {
        const QByteArrayView digits = QByteArrayView(text).sliced(kXxh3Name.size());
        // For example "xxh3-128:" followed by 64 digits is refused here and never tried as
        // BLAKE2b, because that branch is only reached without the prefix.
        if (digits.size() == kXxh3Digits && isHexadecimal(digits))
            return Kind::Xxh3_128;
    } else if (text.size() == kBlake2bDigits && isHexadecimal(text)) {
        return Kind::Blake2b_256;
    }
    return std::nullopt;
}

std::optional<QByteArray> of(const QString& path, Kind kind) {
    if (kind == Kind::Blake2b_256) {
        QCryptographicHash hash(QCryptographicHash::Blake2b_256);
        if (!readWhole(path, [&](QByteArrayView block) { hash.addData(block); }))
            return std::nullopt;
        // 32 bytes become 64 bare lowercase digits, which kindOf reads as Blake2b_256.
        return hash.result().toHex();
    }
    // This uses Stream, so the text equals what a writer's Stream gives for the same bytes.
    Stream hash;
    if (!readWhole(path, [&](QByteArrayView block) { hash.addData(block); }))
        return std::nullopt;
    return hash.text();
}

void Stream::Free::operator()(XXH3_state_s* state) const {
    XXH3_freeState(state);
}

Stream::Stream() : m_state(XXH3_createState()) {
    Q_CHECK_PTR(m_state.get());
    // Reset with no seed before any update; addData relies on this.
    XXH3_128bits_reset(m_state.get());
}

Stream::~Stream() = default;

void Stream::addData(QByteArrayView block) {
    XXH3_128bits_update(m_state.get(), block.data(), size_t(block.size()));
}

QByteArray Stream::text() const {
    XXH128_canonical_t canonical{};
    // The canonical form fixes the byte order, so the same bytes give the same text on any
    // machine: 16 bytes become 32 digits after the prefix.
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state.get()));
    return kXxh3Name.toByteArray() +
           QByteArray(reinterpret_cast<const char*>(canonical.digest), sizeof canonical.digest)
               .toHex();
}

std::optional<Written> Written::Of(int fd, const Stream& hash) {
    const std::optional<FileStamp> stamp = FileStamp::OfOpen(fd);
    if (!stamp)
        return std::nullopt;
    // KnownAtNs is read after the stamp, so it never comes before the stamp it is paired with.
    return Written{hash.text(), *stamp, FileStamp::ClockNs()};
}

bool Written::StandsFor(const QString& path) const {
    const std::optional<FileStamp> now = FileStamp::Of(path, FileStamp::Links::NotFollowed);
    // Needs the stamp taken now, without following links, to equal the stored one, and the stored
    // stamp to be past the tick in which an unseen change could leave it as it was.
    return now && *now == Stamp && !Stamp.MayChangeUnseenAfter(KnownAtNs);
}

} // namespace ContentHash
