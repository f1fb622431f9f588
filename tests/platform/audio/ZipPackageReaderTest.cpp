// Entries of a cart package unpacked to files: the content exactly as packed, or, for an entry
// that is damaged or does not hold what it declares, nothing and the old file as it was.
#include "ZipPackageReader.h"
#include "DataRoot.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "ZipCraft.h"
#include "ZipPackage.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

namespace {

// Target files go in this folder; filesInFolder lists it with hidden files, sorted by name, so any
// file left beside the target, hidden or not, makes the comparisons below fail.
QString folder() {
    return DataRoot::root() + "/unpacked";
}

QStringList filesInFolder() {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Each block gets one central record, in order, and the package always goes to the same path under
// the data root.
QString writePackage(const QList<ZipCraft::Data>& blocks) {
    QList<int> directory;
    for (int i = 0; i < blocks.size(); ++i)
        directory.append(i);
    const QString path = DataRoot::root() + "/package.zip";
    TestFiles::write(path, ZipCraft::package(blocks, directory));
    return path;
}

// Bytes that deflate poorly, so that the entry spans many blocks packed as well as unpacked.
QByteArray noise(qsizetype size) {
    // A fixed seed gives the same bytes on every run, and the mask keeps each value to one byte.
    std::mt19937 random(7);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random() & 0xff);
    return bytes;
}

TEST(ZipPackageReader, EntriesAreUnpackedWholeOrNotAtAll) {
    const QByteArray small = "RIFF and a few samples";
    // 3 << 20 is 3 MiB, large enough to span many blocks.
    const QByteArray large = noise(3 << 20);
    ZipCraft::Data badCrc = ZipCraft::stored("audio.wav", small);
    // Flipping the low bit makes the check sum disagree with the content while both sizes still
    // match it.
    badCrc.crc ^= 1;
    ZipCraft::Data longerThanDeclared = ZipCraft::deflated("audio.wav", large);
    // The data inflates to 1000 bytes more than this declared size; the case below declares 1000
    // more than it holds.
    longerThanDeclared.size -= 1000;
    ZipCraft::Data shorterThanDeclared = ZipCraft::deflated("audio.wav", large);
    shorterThanDeclared.size += 1000;
    ZipCraft::Data cutStream = ZipCraft::deflated("audio.wav", large);
    cutStream.packed.chop(cutStream.packed.size() / 2);
    // The packed size follows the cut, so the records agree with the shorter data and only the
    // deflate stream itself is broken.
    cutStream.packedSize = quint32(cutStream.packed.size());
    const struct {
        const char* name;
        ZipCraft::Data audio;
        QByteArray unpacked; // empty: refused
    } cases[] = {
        {"stored", ZipCraft::stored("audio.wav", small), small},
        {"deflated, many blocks", ZipCraft::deflated("audio.wav", large), large},
        {"stored, many blocks", ZipCraft::stored("audio.wav", large), large},
        {"a wrong check sum", badCrc, {}},
        {"more than its declared size", longerThanDeclared, {}},
        {"less than its declared size", shorterThanDeclared, {}},
        {"deflated data cut in half", cutStream, {}},
    };
    const QByteArray old = "the audio before";
    const QString target = folder() + "/audio.wav";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old file is written again before each case, so every case starts from the same
        // content.
        TestFiles::write(target, old);
        ZipPackageReader reader(writePackage({ZipCraft::stored("cart.txt", "Title=A"), c.audio}));
        ASSERT_TRUE(reader.Open());
        ASSERT_EQ(reader.Entries().size(), 2);
        // The size reported is the declared one even for damaged entries: opening reads the
        // records, not the data.
        EXPECT_EQ(reader.Entries()[1].Size, qint64(c.audio.size));
        QString error;
        EXPECT_EQ(reader.Unpack("audio.wav", target, &error), !c.unpacked.isEmpty());
        EXPECT_EQ(TestFiles::read(target), c.unpacked.isEmpty() ? old : c.unpacked);
        EXPECT_EQ(error.isEmpty(), !c.unpacked.isEmpty()) << error.toStdString();
        EXPECT_EQ(filesInFolder(), QStringList{"audio.wav"});
        // The 4 MiB limit is above the 3 MiB content, so only damage, not size, can make this read
        // fail.
        EXPECT_EQ(reader.Content("audio.wav", 4 << 20).has_value(), !c.unpacked.isEmpty());
    }
}

TEST(ZipPackageReader, ARecordIsReadIntoMemoryOnlyWithinItsLimit) {
    ZipPackageReader reader(writePackage({ZipCraft::stored("cart.txt", "Title=Morning"),
                                          ZipCraft::deflated("audio.wav", noise(4096))}));
    ASSERT_TRUE(reader.Open());
    // "Title=Morning" is 13 bytes: a limit equal to the length is allowed, and one byte less
    // refuses it.
    EXPECT_EQ(reader.Content("cart.txt", 13), QByteArray("Title=Morning"));
    EXPECT_EQ(reader.Content("cart.txt", 12), std::nullopt);
    // The limit is held against the unpacked size of 4096 bytes.
    EXPECT_EQ(reader.Content("audio.wav", 4095), std::nullopt);
    EXPECT_EQ(reader.Content("missing.txt", 100), std::nullopt);
    // Unpacking an entry the package lacks fails and creates no file, which the next check
    // confirms.
    EXPECT_FALSE(reader.Unpack("missing.txt", folder() + "/missing.txt"));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

// The disk fills while an entry is unpacked: the old file stays byte for byte.
TEST(ZipPackageReader, AnEntryUnpackedOntoAFullDiskLeavesTheOldFile) {
    const QByteArray audio = noise(1 << 20);
    ZipPackageReader reader(writePackage({ZipCraft::deflated("audio.wav", audio)}));
    ASSERT_TRUE(reader.Open());
    const QString target = folder() + "/audio.wav";
    TestFiles::write(target, "the audio before");
    QString error;
    {
        // The limit allows about 349525 bytes of the 1 MiB entry and is lifted when this block
        // ends, before the checks below.
        const FileSizeLimit nearlyFull(audio.size() / 3);
        EXPECT_FALSE(reader.Unpack("audio.wav", target, &error));
    }
    EXPECT_EQ(TestFiles::read(target), "the audio before");
    // The message is the system's text for a write past the file size limit.
    EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
    EXPECT_EQ(filesInFolder(), QStringList{"audio.wav"});
    // The same reader, once the limit is gone, unpacks the whole entry.
    ASSERT_TRUE(reader.Unpack("audio.wav", target)) << "with room it goes";
    EXPECT_EQ(TestFiles::read(target), audio);
}

// What the writer makes, the reader reads back, from bytes or from a file; names keep their
// letters.
TEST(ZipPackageReader, ReadsWhatTheWriterWrote) {
    const QByteArray audio = noise(200000);
    const QString audioFile = DataRoot::root() + "/noise.wav";
    TestFiles::write(audioFile, audio);
    // Entries take their content from bytes or from a file, and the last one pairs a name with
    // non-ASCII letters with empty content.
    const ZipPackage::Entries entries{{"cart.txt", "Title=Caf%C3%A9", QString()},
                                      {"audio.wav", QByteArray(), audioFile},
                                      {"Grüße.txt", QByteArray(), QString()}};
    const QList<QByteArray> contents{"Title=Caf%C3%A9", audio, QByteArray()};
    const QString path = DataRoot::root() + "/written.zip";
    ASSERT_TRUE(ZipPackage::Write(path, entries));
    ZipPackageReader reader(path);
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Entries().size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(reader.Entries()[i].Name, entries[i].Name);
        EXPECT_EQ(reader.Content(entries[i].Name, 1 << 20), contents[i]);
    }
}

// A package that the disk cannot take whole leaves the earlier one as it was, and nothing
// beside it.
TEST(ZipPackageReader, APackageTheDiskCannotTakeLeavesTheEarlierOne) {
    const QString audioFile = DataRoot::root() + "/noise.wav";
    TestFiles::write(audioFile, noise(400000));
    // The package sits in a folder of its own, so the listing below can show that nothing was left
    // beside it.
    const QString path = DataRoot::root() + "/out/written.zip";
    TestFiles::write(path, "an earlier package");
    {
        // 100000 bytes is a quarter of the 400000-byte entry, so the write must fail partway.
        const FileSizeLimit nearlyFull(100000);
        EXPECT_FALSE(ZipPackage::Write(path, {{"audio.wav", QByteArray(), audioFile}}));
    }
    EXPECT_EQ(TestFiles::read(path), "an earlier package");
    EXPECT_EQ(QDir(DataRoot::root() + "/out").entryList(QDir::Files | QDir::Hidden),
              QStringList{"written.zip"});
}

} // namespace
