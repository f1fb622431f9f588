#pragma once

#include "FileStamp.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

struct XXH3_state_s;

// What a file holds, in a few bytes: two files with the same hash hold the same bytes. Tells an
// edit made in place (its size and modification time set back) from the content it replaced,
// where the file's stamp cannot. Nobody forges what it tells, so it is a hash made for speed.
namespace ContentHash {

// The hash a text holds. A text names its hash ("xxh3-128:" and 32 hexadecimal digits); the 64
// bare digits of an earlier writer's record are BLAKE2b-256, read and checked as such.
enum class Kind { Xxh3_128, Blake2b_256 };

// Which hash the text holds; nothing when it is no hash text at all.
std::optional<Kind> kindOf(const QByteArray& text);

// The hash of the file's bytes as text, of the kind given; nothing when it cannot be read whole.
std::optional<QByteArray> of(const QString& path, Kind kind = Kind::Xxh3_128);

// Takes a content block by block as it is written: text() is what of() gives for a file that
// holds the same bytes.
class Stream {
public:
    Stream();
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void addData(QByteArrayView block);
    QByteArray text() const;

private:
    struct Free {
        void operator()(XXH3_state_s* state) const;
    };
    std::unique_ptr<XXH3_state_s, Free> m_state;
};

// The hash of a file taken as its writer wrote it, which spares reading the file back: it
// stands for the file as long as nobody wrote to it since, and the file's stamp tells that.
struct Written {
    QByteArray Hash;
    FileStamp Stamp;
    qint64 KnownAtNs = 0; // FileStamp::ClockNs() once the stamp was taken

    // The open file, written whole and synced, whose bytes the hash took in; nothing when the
    // file cannot be stamped.
    static std::optional<Written> Of(int fd, const Stream& hash);
    // Whether the file at path is still the one hashed, untouched: a change made in the same
    // tick of the file system's clock as the last write would leave its stamp as it was, so
    // until that tick has passed nothing stands.
    bool StandsFor(const QString& path) const;
};

} // namespace ContentHash
