// Files replaced whole or not at all: on a nearly full disk (a file-size cap) a save that
// cannot be written to its last byte leaves the old file exactly as it was and says so.
#include "FileReplacement.h"
#include "FileSizeLimit.h"
#include "IniFile.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr qint64 kCap = 4 * 4096; // a few pages left on the disk

QString folder() {
    return TestEnvironment::dataRoot() + "/files";
}

QString pathOf(const QString& name) {
    return folder() + '/' + name;
}

QByteArray filler(char letter, qsizetype size) {
    return QByteArray(size, letter);
}

QStringList filesInFolder() {
    return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// An INI file of many carts, as the cart catalogue keeps them.
QByteArray catalogue(int carts) {
    QByteArray text;
    for (int cart = 1; cart <= carts; ++cart)
        text += "[" + QByteArray::number(cart).rightJustified(4, '0') + "]\r\nTitle=Cart " +
                QByteArray::number(cart) + "\r\nFile=" + QByteArray::number(cart) + ".wav\r\n";
    return text;
}

TEST(FileReplacement, ReplacesTheFileAndLeavesNothingBeside) {
    TestFiles::write(pathOf("a.txt"), "old");
    QFile::setPermissions(pathOf("a.txt"), QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    ASSERT_TRUE(FileReplacement::write(pathOf("a.txt"), "new content", &error))
        << error.toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("a.txt")), "new content");
    EXPECT_EQ(QFile::permissions(pathOf("a.txt")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(filesInFolder(), QStringList{"a.txt"});
}

TEST(FileReplacement, MakesTheFolderOfANewFile) {
    ASSERT_TRUE(FileReplacement::write(pathOf("deeper/b.txt"), "b"));
    EXPECT_EQ(TestFiles::read(pathOf("deeper/b.txt")), "b");
}

TEST(FileReplacement, AWriteThatFallsShortKeepsTheOldFileByteForByte) {
    const QByteArray old = filler('o', 3 * 4096 + 17);
    TestFiles::write(pathOf("c.txt"), old);
    QString error;
    {
        const FileSizeLimit nearlyFull(kCap);
        EXPECT_FALSE(FileReplacement::write(pathOf("c.txt"), filler('n', 10 * 4096), &error));
    }
    EXPECT_EQ(TestFiles::read(pathOf("c.txt")), old);
    EXPECT_TRUE(error.contains("c.txt")) << error.toStdString();
    EXPECT_TRUE(error.contains("File too large")) << error.toStdString();
    EXPECT_EQ(filesInFolder(), QStringList{"c.txt"}); // the cut copy is gone
}

// A content given block by block: the blocks in their order, or, when a block cannot be read or
// the disk is full half-way, the old file as it was and nothing beside it.
TEST(FileReplacement, AContentGivenInBlocksIsWrittenWholeOrNotAtAll) {
    const QByteArray old = filler('o', 100);
    const auto blocks = [](int count, int failingAt) -> FileReplacement::NextBlock {
        return [count, failingAt, given = 0](QString& error) mutable -> std::optional<QByteArray> {
            if (++given == failingAt) {
                error = "the source went away";
                return std::nullopt;
            }
            return given > count ? QByteArray() : filler(char('a' + given % 26), 4096);
        };
    };
    QByteArray whole;
    for (int block = 1; block <= 8; ++block)
        whole += filler(char('a' + block % 26), 4096);
    const struct {
        const char* name;
        int failingAt;
        qint64 cap; // 0 for none
        bool written;
        const char* reason;
    } cases[] = {
        {"every block", 0, 0, true, ""},
        {"the fifth block cannot be read", 5, 0, false, "the source went away"},
        {"the disk fills at the third block", 0, 2 * 4096 + 10, false, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestFiles::write(pathOf("d.bin"), old);
        QString error;
        bool written = false;
        {
            const std::optional<FileSizeLimit> nearlyFull =
                c.cap ? std::optional<FileSizeLimit>(std::in_place, c.cap) : std::nullopt;
            written = FileReplacement::write(pathOf("d.bin"), blocks(8, c.failingAt), &error);
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(TestFiles::read(pathOf("d.bin")), c.written ? whole : old);
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_EQ(filesInFolder(), QStringList{"d.bin"});
    }
}

// The cart catalogue of 2,032 carts was rewritten with 342 when one import met a full disk.
TEST(FileReplacement, AnIniSaveOnAFullDiskFailsAndKeepsTheOldFile) {
    const QByteArray old = catalogue(2032);
    TestFiles::write(pathOf("Carts.ini"), old);
    IniFile ini(pathOf("Carts.ini"));
    ASSERT_TRUE(ini.load());
    ini.writeString("2033", "Title", "One more");
    {
        const FileSizeLimit nearlyFull(old.size() / 4);
        EXPECT_FALSE(ini.save());
    }
    EXPECT_EQ(TestFiles::read(pathOf("Carts.ini")), old);
    EXPECT_EQ(filesInFolder(), QStringList{"Carts.ini"});
    ASSERT_TRUE(ini.save()); // room again: the change is still there to save
    EXPECT_TRUE(TestFiles::read(pathOf("Carts.ini")).endsWith("[2033]\r\nTitle=One more\r\n"));
}

TEST(FileReplacement, ARegistryWriteOnAFullDiskFailsAndKeepsTheStore) {
    RegistryStore& store = RegistryStore::user();
    ASSERT_TRUE(store.writeString("Software\\Test", "Filler", QString(3 * 4096, 'f')));
    const QByteArray old = TestFiles::read(store.filePath());
    {
        const FileSizeLimit nearlyFull(old.size() - 1);
        EXPECT_FALSE(store.writeString("Software\\Test", "More", "x"));
    }
    EXPECT_EQ(TestFiles::read(store.filePath()), old);
}

// Written together: when the second cannot be written, the first is not replaced either.
TEST(FileReplacement, FilesReplacedTogetherAreLeftAloneWhenOneFallsShort) {
    TestFiles::write(pathOf("small.ini"), "old small");
    TestFiles::write(pathOf("large.ini"), "old large");
    FileReplacement both;
    {
        const FileSizeLimit nearlyFull(kCap);
        EXPECT_TRUE(both.add(pathOf("small.ini"), "new small"));
        EXPECT_FALSE(both.add(pathOf("large.ini"), filler('n', 2 * kCap)));
    }
    EXPECT_FALSE(both.commit());
    EXPECT_EQ(TestFiles::read(pathOf("small.ini")), "old small");
    EXPECT_EQ(TestFiles::read(pathOf("large.ini")), "old large");
    EXPECT_EQ(filesInFolder(), QStringList({"large.ini", "small.ini"}));
}

// A file that cannot take its place (a folder stands there) puts back the one already replaced.
TEST(FileReplacement, AFileThatCannotTakeItsPlacePutsTheOthersBack) {
    TestFiles::write(pathOf("first.ini"), "old first");
    ASSERT_TRUE(QDir().mkpath(pathOf("second.ini/inside")));
    FileReplacement both;
    ASSERT_TRUE(both.add(pathOf("first.ini"), "new first"));
    ASSERT_TRUE(both.add(pathOf("second.ini"), "new second"));
    EXPECT_FALSE(both.commit());
    EXPECT_TRUE(both.errorString().contains("second.ini")) << both.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("first.ini")), "old first");
    EXPECT_EQ(filesInFolder(), QStringList{"first.ini"});
}

TEST(FileReplacement, AFileNewToTheGroupIsRemovedAgainWhenTheGroupFails) {
    ASSERT_TRUE(QDir().mkpath(pathOf("blocked.ini/inside")));
    FileReplacement both;
    ASSERT_TRUE(both.add(pathOf("fresh.ini"), "fresh"));
    ASSERT_TRUE(both.add(pathOf("blocked.ini"), "blocked"));
    EXPECT_FALSE(both.commit());
    EXPECT_FALSE(QFileInfo::exists(pathOf("fresh.ini")));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST(FileReplacement, FilesReplacedTogetherAllTakeTheirPlaces) {
    TestFiles::write(pathOf("one.ini"), "old one");
    FileReplacement both;
    ASSERT_TRUE(both.add(pathOf("one.ini"), "new one"));
    ASSERT_TRUE(both.add(pathOf("two.ini"), "new two"));
    ASSERT_TRUE(both.commit()) << both.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("one.ini")), "new one");
    EXPECT_EQ(TestFiles::read(pathOf("two.ini")), "new two");
    EXPECT_EQ(filesInFolder(), QStringList({"one.ini", "two.ini"}));
}

TEST(FileReplacement, NothingCommittedLeavesNothingBehind) {
    TestFiles::write(pathOf("kept.ini"), "kept");
    {
        FileReplacement abandoned;
        ASSERT_TRUE(abandoned.add(pathOf("kept.ini"), "never"));
    }
    EXPECT_EQ(TestFiles::read(pathOf("kept.ini")), "kept");
    EXPECT_EQ(filesInFolder(), QStringList{"kept.ini"});
}

// Splits that share one file: the later content takes the earlier one's place, and until the
// commit the content the file will get can be read.
TEST(FileReplacement, AFileAddedTwiceTakesItsLaterContent) {
    TestFiles::write(pathOf("shared.log"), "old");
    TestFiles::write(pathOf("other.log"), "old other");
    FileReplacement both;
    EXPECT_EQ(both.contentOf(pathOf("shared.log")), pathOf("shared.log"));
    ASSERT_TRUE(both.add(pathOf("shared.log"), "first edit"));
    ASSERT_TRUE(both.add(pathOf("other.log"), "other edit"));
    EXPECT_EQ(TestFiles::read(both.contentOf(pathOf("shared.log"))), "first edit");
    // The same file through a link to its folder.
    ASSERT_TRUE(QFile::link(folder(), TestEnvironment::dataRoot() + "/linked"));
    const QString throughLink = TestEnvironment::dataRoot() + "/linked/shared.log";
    EXPECT_EQ(TestFiles::read(both.contentOf(throughLink)), "first edit");
    ASSERT_TRUE(both.add(throughLink, "first and second edit"));
    ASSERT_TRUE(both.commit()) << both.errorString().toStdString();
    EXPECT_EQ(TestFiles::read(pathOf("shared.log")), "first and second edit");
    EXPECT_EQ(TestFiles::read(pathOf("other.log")), "other edit");
    EXPECT_EQ(filesInFolder(), QStringList({"other.log", "shared.log"}));
}

} // namespace
