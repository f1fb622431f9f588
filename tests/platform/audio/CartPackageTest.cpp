// Cart packages and the store's files under hostile input: packages that declare more than they
// hold, records that would write more than a cart, and copies that fail half-way.
#include "AudioTestFiles.h"
#include "DataRoot.h"
#include "FileSizeLimit.h"
#include "PeakMemory.h"
#include "SanitizerBuild.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "ZipCraft.h"
#include "ZipPackageReader.h"
#include "cCartStore.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

class CartPackageTest : public testing::Test {
protected:
    void SetUp() override { AudioTestFiles::UseSilentOutput(); }

    QString write(const char* name, const QByteArray& bytes) {
        const QString path = DataRoot::root() + "/" + name;
        TestFiles::write(path, bytes);
        return path;
    }
    QByteArray wavBytes(double seconds) {
        const QString path = AudioTestFiles::WriteWav(DataRoot::root() + "/made.wav", seconds);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QString catalogueText() {
        QFile file(m_carts.Store().AudioFolder() + "/Carts.ini");
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    TemporaryCartStore m_carts;
};

// The whole directory is checked before anything is unpacked: sizes that together pass what a
// cart can need, or two entries of one name, refuse the package. Records that name one block of
// data again give that entry once.
TEST_F(CartPackageTest, PackagesThatDeclareMoreThanTheyHoldAreRefused) {
    const ZipCraft::Data record = ZipCraft::stored("cart.txt", "Title=Big");
    const ZipCraft::Data audio = ZipCraft::stored("audio.wav", wavBytes(0.05));
    const ZipCraft::Data big1 = ZipCraft::deflatedZeros("audio.wav", 600u << 20);
    ZipCraft::Data big2 = big1; // its own copy of the data, under another name
    big2.name = "extra.bin";
    const struct {
        const char* name;
        QList<ZipCraft::Data> blocks;
        QList<int> directory;
        int entries; // 0: refused
    } cases[] = {
        {"a plain package", {record, audio}, {0, 1}, 2},
        {"eight records pointing at one entry", {record, audio}, {0, 1, 1, 1, 1, 1, 1, 1, 1}, 2},
        {"two entries of one name", {record, audio, audio}, {0, 1, 2}, 0},
        {"declared sizes above the package cap together", {record, big1, big2}, {0, 1, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("crafted.zip", ZipCraft::package(c.blocks, c.directory));
        ZipPackageReader reader(path);
        EXPECT_EQ(reader.Open(), c.entries > 0);
        EXPECT_EQ(reader.Entries().size(), c.entries);
        EXPECT_EQ(m_carts.Store().ImportPackage("0007", path), c.entries > 0);
        EXPECT_EQ(bool(m_carts.Store().GetItem("0007")), c.entries > 0);
        m_carts.Store().DeleteCart("0007");
    }
}

// Field values of a package's record: line breaks that would write sections of their own,
// control characters and times that are not numbers are refused, and nothing reaches the store.
TEST_F(CartPackageTest, RecordFieldsAreCheckedBeforeTheyReachTheCatalogue) {
    const ZipCraft::Data audio = ZipCraft::stored("audio.wav", wavBytes(0.05));
    const struct {
        const char* name;
        QByteArray record;
        bool imported;
    } cases[] = {
        {"plain", "Title=Morning%20jingle IntroEnd=0.5", true},
        {"line breaks in the title", "Title=x%0D%0A%5BStore%5D%0D%0AFolder=%2Fetc", false},
        {"a line break in a linked cart", "Title=x LinkedCarts=1%0A2", false},
        {"a tab in the start command", "Title=x StartCommand=a%09b", false},
        {"an intro that is not a number", "Title=x IntroEnd=nan", false},
        {"a negative extro", "Title=x Extro=-3", false},
        {"an overlong title", "Title=" + QByteArray(2000, 'a'), false},
    };
    const QString before = catalogueText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            write("record.zip",
                  ZipCraft::package({ZipCraft::stored("cart.txt", c.record), audio}, {0, 1}));
        EXPECT_EQ(m_carts.Store().ImportPackage("0008", path), c.imported);
        if (!c.imported) {
            EXPECT_FALSE(m_carts.Store().GetItem("0008"));
            EXPECT_EQ(catalogueText(), before);
        }
        m_carts.Store().DeleteCart("0008");
    }
}

// A copy that fails half-way leaves the cart's audio as it was.
TEST_F(CartPackageTest, FailedReplaceKeepsTheCartsAudio) {
    // The cart's audio is the store's own file of that cart, which an import replaces.
    ASSERT_TRUE(m_carts.Store().ImportFile(
        "0009", AudioTestFiles::WriteWav(DataRoot::root() + "/short.wav", 0.02)));
    const QString audio = m_carts.Store().CartFileName("0009");
    ASSERT_EQ(QFileInfo(audio).fileName(), "0009.wav");
    const QByteArray original = [&] {
        QFile file(audio);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    const QString longer = AudioTestFiles::WriteWav(DataRoot::root() + "/longer.wav", 2.0);
    ASSERT_GT(QFileInfo(longer).size(), 4 * original.size());
    {
        const FileSizeLimit full(original.size() * 2);
        EXPECT_FALSE(m_carts.Store().ImportFile("0009", longer));
    }
    QFile file(audio);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_NEAR(m_carts.Store().GetItem("0009")->AudioLength(), 0.02, 0.001);
    EXPECT_FALSE(QFile::exists(audio + ".part"));

    EXPECT_TRUE(m_carts.Store().ImportFile("0009", longer)) << "without the limit it goes";
    EXPECT_NEAR(m_carts.Store().GetItem("0009")->AudioLength(), 2.0, 0.001);
}

// The catalogue names the new audio before the old one goes: when the catalogue cannot be
// written (a full disk, or a stop at that moment), the cart keeps the audio it names.
// The audio and the catalogue that names it go in together: when the catalogue cannot be
// written (a full disk), the cart keeps its audio and record, whether the new audio has another
// name or the old one's, so that what goes on air still matches its title, intro and extro.
TEST_F(CartPackageTest, ACatalogueThatCannotBeWrittenKeepsTheCartsOldAudio) {
    for (const char* oldName : {"old.aiff", "old.wav"}) {
        SCOPED_TRACE(oldName);
        m_carts.Store().DeleteCart("0009");
        ASSERT_TRUE(m_carts.Store().ImportFile(
            "0009", AudioTestFiles::WriteWav(DataRoot::root() + "/" + oldName, 0.02)));
        ASSERT_TRUE(m_carts.GrowCatalogue(48 * 1024));
        const QString oldAudio = m_carts.Store().CartFileName("0009");
        const QByteArray original = TestFiles::read(oldAudio);
        const QString catalogue = catalogueText();
        const QString newer = AudioTestFiles::WriteWav(DataRoot::root() + "/new.wav", 0.03);
        ASSERT_LT(QFileInfo(newer).size(), 16 * 1024);
        {
            const FileSizeLimit full(32 * 1024); // room for the audio, not for the catalogue
            EXPECT_FALSE(m_carts.Store().ImportFile("0009", newer));
        }
        EXPECT_EQ(m_carts.Store().CartFileName("0009"), oldAudio);
        EXPECT_EQ(TestFiles::read(oldAudio), original);
        EXPECT_EQ(catalogueText(), catalogue);
        EXPECT_NEAR(m_carts.Store().GetItem("0009")->AudioLength(), 0.02, 0.001);
        // The catalogue's change lock stays beside it, as every such lock does.
        EXPECT_EQ(
            QDir(m_carts.Store().AudioFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{".Carts.ini.~tavrin-lock", QFileInfo(oldAudio).fileName(), "Carts.ini"}));
    }
}

// An export holds a block of the cart's audio at a time, never the audio or the package whole.
TEST_F(CartPackageTest, AnExportHoldsNoMoreThanABlockOfTheAudio) {
    // Samples that do not deflate, so that the package is as large as the audio.
    quint32 state = 1;
    const auto noise = [&state](qint64, int) {
        state = state * 1664525u + 1013904223u;
        return float(qint32(state)) / 2147483648.0f;
    };
    const QString audio =
        AudioTestFiles::WriteWav(DataRoot::root() + "/long.wav", 120.0, 44100, 2, noise);
    ASSERT_TRUE(m_carts.Store().ImportFile("0011", audio));
    QFile::remove(audio);
    const qint64 audioBytes = QFileInfo(m_carts.Store().CartFileName("0011")).size();
    ASSERT_GT(audioBytes, 20'000'000);
    const std::optional<qint64> added = PeakMemory::AddedBy([&] {
        EXPECT_TRUE(m_carts.Store().ExportPackage("0011", DataRoot::root() + "/long.zip"));
    });
    ZipPackageReader reader(DataRoot::root() + "/long.zip");
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Entries().size(), 2);
    EXPECT_EQ(reader.Entries()[1].Size, audioBytes);
    if (SanitizerBuild::kActive)
        GTEST_SKIP() << SanitizerBuild::kResidentMemory;
    ASSERT_TRUE(added) << "the peak resident memory cannot be read here";
    EXPECT_LT(*added, audioBytes / 4);
}

TEST_F(CartPackageTest, AFailedPackageImportLeavesNoCopyBehind) {
    ASSERT_TRUE(m_carts.Store().ImportFile(
        "0009", AudioTestFiles::WriteWav(DataRoot::root() + "/long.wav", 1.0)));
    const QString package = DataRoot::root() + "/cart.zip";
    ASSERT_TRUE(m_carts.Store().ExportPackage("0009", package));
    {
        const FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(m_carts.Store().ImportPackage("0010", package));
    }
    for (const QString& name :
         QDir(m_carts.Store().AudioFolder()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(WriterFiles::kindOf(name)) << name.toStdString();
    EXPECT_FALSE(m_carts.Store().GetItem("0010"));
}

// What a killed import left is removed when the store opens at the next start, and only that:
// names like an older build's copies may be anyone's.
TEST_F(CartPackageTest, CopiesOfStoppedImportsAreRemovedAtStartUp) {
    const QString folder = m_carts.Store().AudioFolder();
    TestFiles::write(WriterFiles::workName(folder, "wav"), "stopped package");
    TestFiles::write(WriterFiles::besideName(folder + "/0004.wav", WriterFiles::Kind::New),
                     "stopped copy");
    TestFiles::write(folder + "/.import-0003.wav", "someone's");
    TestFiles::write(folder + "/0004.wav.part", "a download");
    TestFiles::write(folder + "/0005.wav", "a cart's audio");
    TestFiles::write(folder + "/partial.txt", "not ours");
    cCartStore reopened(folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({".import-0003.wav", "0004.wav.part", "0005.wav", "partial.txt"}));
}

} // namespace
