// The content hash: this writer's hash named in its text, an earlier writer's BLAKE2b-256 read
// as such, and a hash taken block by block the same as one of the file read back.
#include "ContentHash.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <optional>

namespace ContentHashTest {

using ContentHash::Kind;

TEST(ContentHash, AHashTextIsReadAsTheHashItNamesOrNotAtAll) {
    // 32 hex digits is the length of a 128-bit hash, and 64 is the length of a 256-bit one.
    const QByteArray digits32(32, 'a');
    const QByteArray digits64 = QByteArray("0123456789abcdef").repeated(4);
    struct Case {
        QByteArray text;
        std::optional<Kind> kind;
    };
    // Only "xxh3-128:" followed by exactly 32 lowercase hex digits, or 64 bare lowercase hex
    // digits, is a hash. Uppercase, a wrong length, an unknown prefix or empty text gives nullopt.
    for (const Case& c :
         {Case{"xxh3-128:" + digits32, Kind::Xxh3_128}, Case{digits64, Kind::Blake2b_256},
          Case{"xxh3-128:" + digits32.chopped(1), std::nullopt},
          Case{"xxh3-128:" + digits32.toUpper(), std::nullopt},
          Case{"xxh3-128:" + digits64, std::nullopt}, Case{digits32, std::nullopt},
          Case{digits64.toUpper(), std::nullopt}, Case{"sha1:" + digits32, std::nullopt},
          Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ContentHash::kindOf(c.text), c.kind);
    }
}

TEST(ContentHash, AContentHashedAsItIsWrittenHasTheHashOfTheFileReadBack) {
    const QString path = TestEnvironment::dataRoot() + "/content";
    // Blocks of 3 MiB, 1 byte and 7 bytes, so the stream is fed in uneven pieces that differ from
    // however the file is read back.
    const QByteArray blocks[] = {QByteArray(3 << 20, 'a'), QByteArray(1, 'b'), QByteArray(7, 'c')};
    TestFiles::write(path, blocks[0] + blocks[1] + blocks[2]);
    ContentHash::Stream stream;
    for (const QByteArray& block : blocks)
        stream.addData(block);
    const std::optional<QByteArray> readBack = ContentHash::of(path);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(stream.text(), *readBack);
    // With no kind given, the hash of the file is the xxh3-128 kind.
    EXPECT_EQ(ContentHash::kindOf(*readBack), Kind::Xxh3_128);
    EXPECT_EQ(
        ContentHash::of(path, Kind::Blake2b_256),
        QCryptographicHash::hash(TestFiles::read(path), QCryptographicHash::Blake2b_256).toHex());

    TestFiles::write(path, blocks[0] + blocks[2] + blocks[1]);
    // The same bytes in another order give another hash.
    EXPECT_NE(ContentHash::of(path), readBack);
    EXPECT_EQ(ContentHash::of(TestEnvironment::dataRoot() + "/missing"), std::nullopt);
}

} // namespace ContentHashTest
