/*
 * Checks that AudioInfoCache reads a file's audio header again only after the file has changed,
 * and reads nothing for a missing file or a folder. CountedHeaderReads hands the cache a reader
 * that counts each header it reads. The main test takes one fresh cache and file per case: a first
 * look-up, the case's change, then a second look-up, whose length and header count are compared.
 * The last test checks that the cart store's lengths follow the file as it is now.
 */
#include "AudioInfoCache.h"
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "TestFiles.h"
#include "cHDItem.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

// At this rate 1.0 s of stereo and 2.0 s of mono both hold 16000 samples, which is how the cases
// below rewrite a file at the same size.
constexpr int kCartRate = 8000;

// The headers the cache really read, counted.
struct CountedHeaderReads {
    int reads = 0;
    // Each header the cache asks for is counted, then read through cAudioDecoder::ReadInfo.
    AudioInfoCache cache{[this](const QString& path, AudioFileInfo& info) {
        ++reads;
        return cAudioDecoder::ReadInfo(path, info);
    }};
};

QString cartWav(const QString& path, double seconds, int channels = 2) {
    return AudioTestFiles::WriteWav(path, seconds, kCartRate, channels);
}

// A failed look-up becomes std::nullopt, so the cases for a deleted or unreadable file can expect
// no length.
std::optional<double> secondsRead(const std::optional<AudioFileInfo>& info) {
    return info ? std::optional<double>(info->Seconds()) : std::nullopt;
}

struct CartFileChange {
    const char* what;
    bool settleFirst; // the file's last change lies in an earlier tick of the file system's clock
    std::function<void(const QString& path)> change;
    std::optional<double> secondsAfter;
    int readsAfter; // headers read for both look-ups
};

} // namespace

TEST(AudioInfoCacheTest, AFileIsReadAgainOnlyWhenItChanged) {
    // readsAfter counts the first read as well: 1 means the second look-up read nothing.
    const CartFileChange cases[] = {
        {"unchanged", true, [](const QString&) {}, 1.0, 1},
        {"rewritten in place to the same size", true,
         [](const QString& path) { cartWav(path, 2.0, 1); }, 2.0, 2},
        {"rewritten to the same size, its modification time set back", true,
         [](const QString& path) {
             // The old modification time is put back after the rewrite, so the stamp alone shows
             // no change.
             const qint64 modified = TestFiles::modifiedNs(path);
             cartWav(path, 2.0, 1);
             TestFiles::setModifiedNs(path, modified);
         },
         2.0, 2},
        {"rewritten longer", true, [](const QString& path) { cartWav(path, 3.0); }, 3.0, 2},
        {"replaced by another file", true,
         [](const QString& path) {
             // Writing beside the file and renaming it over the path leaves another file under the
             // same name.
             const QString aside = cartWav(path + ".new", 0.5);
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(aside, path));
         },
         0.5, 2},
        {"deleted", true, [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); },
         std::nullopt, 1},
        {"made unreadable as audio", true,
         [](const QString& path) {
             // WriteOnly empties the file; nine bytes of text change both its size and its
             // content.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not audio");
         },
         std::nullopt, 2},
        // Possibly within the tick of the first write: the stamp alone cannot tell this one.
        {"rewritten to the same size at once", false,
         [](const QString& path) { cartWav(path, 2.0, 1); }, 2.0, 2},
    };
    for (const CartFileChange& c : cases) {
        CountedHeaderReads counted;
        // Every case starts from a new one-second stereo file.
        const QString path = cartWav(DataRoot::root() + "/cart.wav", 1.0);
        ASSERT_FALSE(path.isEmpty()) << c.what;
        // Settling puts the first write in an earlier tick of the file system's clock than the
        // change.
        if (c.settleFirst)
            TestFiles::waitUntilSettled(path);
        EXPECT_EQ(secondsRead(counted.cache.Info(path)), 1.0) << c.what;
        c.change(path);
        EXPECT_EQ(secondsRead(counted.cache.Info(path)), c.secondsAfter) << c.what;
        // Only settled cases check the count: the unsettled case is only expected to give the
        // right length, however many headers it took.
        if (c.settleFirst) {
            EXPECT_EQ(counted.reads, c.readsAfter) << c.what;
        }
        // The file is removed so the next case writes a new one.
        QFile::remove(path);
    }
}

// A miss must not be kept: the file written afterwards is found, and the missing file's header was
// never read.
TEST(AudioInfoCacheTest, AFileMadeAfterAMissIsFound) {
    CountedHeaderReads counted;
    const QString path = DataRoot::root() + "/later.wav";
    EXPECT_FALSE(counted.cache.Info(path));
    EXPECT_EQ(counted.reads, 0);
    ASSERT_FALSE(cartWav(path, 1.5).isEmpty());
    EXPECT_EQ(secondsRead(counted.cache.Info(path)), 1.5);
}

// A folder is turned down without reading a header.
TEST(AudioInfoCacheTest, AFolderIsNoAudio) {
    CountedHeaderReads counted;
    EXPECT_FALSE(counted.cache.Info(DataRoot::root()));
    EXPECT_EQ(counted.reads, 0);
}

// The store's look-ups see a cart's file rewritten with another length, and a removed one.
TEST(AudioInfoCacheTest, TheStoreGivesTheLengthOfTheFileAsItIsNow) {
    // Cart 0042 starts with a one-second file.
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0042", 1.0));
    const QString file = carts.Store().GetItem("0042")->FileName();
    ASSERT_FALSE(file.isEmpty());
    TestFiles::waitUntilSettled(file);
    EXPECT_FLOAT_EQ(carts.Store().GetItem("0042")->AudioLength(), 1.0f);
    // The rewrite uses another rate and channel count; the new length must be read.
    ASSERT_FALSE(AudioTestFiles::WriteWav(file, 2.0, 48000, 1).isEmpty());
    EXPECT_FLOAT_EQ(carts.Store().GetItem("0042")->AudioLength(), 2.0f);
    ASSERT_TRUE(QFile::remove(file));
    // A cart whose file has gone has length -1.
    EXPECT_FLOAT_EQ(carts.Store().GetItem("0042")->AudioLength(), -1.0f);
}
