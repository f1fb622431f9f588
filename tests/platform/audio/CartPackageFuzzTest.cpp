// Drives the cart-package reader and the store's package import with generated packages: real
// ones with random edits (most of them in the headers and the directory, where the sizes and
// offsets are), extra directory records and random bytes. A fixed seed keeps each run the same.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "TestFiles.h"
#include "ZipCraft.h"
#include "ZipPackageReader.h"
#include "cCartStore.h"

#include "ThreadCpuTimer.h"
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

namespace {

// Each package is written to one path and read in turn; every fifth (i % 5 == 0) is also imported,
// so 800 packages give 160 imports.
constexpr int kPackages = 800;
constexpr std::uint32_t kSeed = 20101116;
// Cap on the sum of the sizes the reader reports for one package's entries, checked once they are
// unpacked.
constexpr qint64 kMaxEntriesBytes = qint64(1) << 30;
// Bounds the calling thread's CPU time, not wall time, for each package's read, unpack and import.
constexpr qint64 kHangMs = 1000;

// Every choice comes from one mt19937 seeded once, so the packages depend only on the seed and the
// order of calls to next().
class PackageGenerator {
public:
    PackageGenerator(std::uint32_t seed, QByteArray audio) : m_random(seed), m_audio(audio) {}

    QByteArray next() {
        // A record entry and an audio entry, the audio stored or deflated at random.
        const QList<ZipCraft::Data> blocks{
            ZipCraft::stored("cart.txt", "Title=Fuzz%20cart IntroEnd=0.5 Extro=1"),
            below(2) == 0 ? ZipCraft::stored("audio.wav", m_audio)
                          : ZipCraft::deflated("audio.wav", m_audio)};
        // Indexes into blocks: 0 and 1 always, then zero to three extra records naming either
        // block again.
        QList<int> directory{0, 1};
        for (int extra = below(4); extra > 0; --extra)
            directory.append(below(2));
        QByteArray bytes = ZipCraft::package(blocks, directory);
        // One in five is random bytes (0 to 299 of them, possibly none), one in five the package
        // as built, three in five an edited package.
        switch (below(5)) {
        case 0:
            return randomBytes(below(300));
        case 1:
            return bytes; // as written, or with repeated records only
        default:
            return edited(bytes);
        }
    }

private:
    // Uniform over 0 to bound-1, so bound must be at least 1; below(2) gives 0 or 1.
    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    QByteArray randomBytes(int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(char(below(256)));
        return bytes;
    }
    // Overwrites bytes or whole 32-bit fields, mostly in the last part (directory and end
    // record), sometimes cuts the file.
    QByteArray edited(QByteArray bytes) {
        // One to six edits, stopping early once a cut leaves no bytes.
        for (int edits = 1 + below(6); edits > 0 && !bytes.isEmpty(); --edits) {
            // With a 500-byte package the tail is 160, so two thirds of the edits land in its last
            // 160 bytes and one third anywhere.
            const int tail = std::min<int>(int(bytes.size()), 160);
            const int at =
                below(3) == 0 ? below(int(bytes.size())) : int(bytes.size()) - 1 - below(tail);
            switch (below(4)) {
            case 0:
                bytes[at] = char(below(256));
                break;
            case 1: {
                static const quint32 kValues[] = {
                    0u, 1u, 0x7fffffffu, 0xffffffffu, 1u << 30, (1u << 30) + 1, 600u << 20};
                const quint32 value = kValues[below(7)];
                // Writes the value low byte first, clipped at the end of the buffer.
                for (int b = 0; b < 4 && at + b < bytes.size(); ++b)
                    bytes[at + b] = char((value >> (8 * b)) & 0xff);
                break;
            }
            case 2:
                // Keeps only the bytes before at; an at of 0 leaves nothing.
                bytes.truncate(at);
                break;
            default:
                // Inserting moves every later byte, so each offset past it no longer matches.
                bytes.insert(at, randomBytes(1 + below(8)));
                break;
            }
        }
        return bytes;
    }

    std::mt19937 m_random;
    QByteArray m_audio;
};

TEST(CartPackageFuzz, ReaderAndImportTakeAnyPackage) {
    AudioTestFiles::UseSilentOutput();
    TemporaryCartStore carts;
    QFile wav(AudioTestFiles::WriteWav(DataRoot::root() + "/fuzz.wav", 0.02));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    PackageGenerator generator(kSeed, wav.readAll());
    const QString path = DataRoot::root() + "/fuzz.zip";
    qint64 slowest = 0;
    int readable = 0;
    for (int i = 0; i < kPackages; ++i) {
        const QByteArray package = generator.next();
        SCOPED_TRACE(i);
        TestFiles::write(path, package);
        // Started before the read, so it covers the reader, the unpacking and the import of every
        // fifth package.
        ThreadCpuTimer timer;
        ZipPackageReader reader(path);
        const bool read = reader.Open();
        qint64 total = 0;
        for (const ZipPackageReader::Entry& entry : reader.Entries()) {
            // Whatever an entry declares, what it unpacks to is that or nothing.
            const QString unpacked = DataRoot::root() + "/unpacked";
            // Every entry unpacks to the same path, each overwriting the last.
            if (reader.Unpack(entry.Name, unpacked)) {
                EXPECT_EQ(QFileInfo(unpacked).size(), entry.Size);
            }
            total += entry.Size;
        }
        EXPECT_LE(total, kMaxEntriesBytes);
        // A failed Open must also leave Entries empty.
        EXPECT_TRUE(read || reader.Entries().isEmpty()) << "a refused package gives nothing";
        readable += read ? 1 : 0;
        if (i % 5 == 0) {
            const bool imported = carts.Store().ImportPackage("0100", path);
            // An import may fail on a readable package but must never succeed on one the reader
            // refused.
            EXPECT_TRUE(!imported || read);
            // Clears cart 0100 whether or not the import made it, so each import starts from none.
            carts.Store().DeleteCart("0100");
        }
        slowest = std::max(slowest, timer.elapsed());
        ASSERT_LT(timer.elapsed(), kHangMs) << package.toHex().left(400).toStdString();
        // Stops at the first failure so that one bad package does not flood the output.
        if (testing::Test::HasFailure())
            return;
    }
    // Both go to the test report; readable above zero shows the edits do not refuse every package.
    RecordProperty("slowest_ms", QString::number(slowest).toStdString());
    RecordProperty("readable", readable);
    EXPECT_GT(readable, 0) << "the generator still makes some good packages";
}

} // namespace
