// A support file packed from real files: the entries in their order and whole, or, when it is
// cancelled, a file cannot be read or the disk fills, no zip at all and any earlier one intact.
#include "SupportFilePacker.h"

#include "FileSizeLimit.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "ZipEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QStringLiteral("/files/") + name;
}

QByteArray filler(qint64 size) {
    // Bytes that do not compress, so that the zip is as large as its content.
    QRandomGenerator random(42);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(random.bounded(256));
    return bytes;
}

QStringList filesBeside(const QString& path) {
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

TEST(SupportFilePacker, PacksEveryFileAndTextInOrderWhole) {
    const QByteArray large = filler(3 * 1024 * 1024 + 17); // many blocks
    TestFiles::write(pathOf("a/AD101115.log"), "log one\r\n");
    TestFiles::write(pathOf("b/AD101115.log"), "log two\r\n"); // same name, other split
    TestFiles::write(pathOf("b/empty.rec"), "");
    TestFiles::write(pathOf("0001.zip"), large);

    SupportFilePacker packer;
    packer.AddFile(pathOf("a/AD101115.log"));
    packer.AddFile(pathOf("b/AD101115.log"));
    packer.AddFile(pathOf("b/empty.rec"));
    packer.AddText(QStringLiteral("Registry.txt"), "[SOFTWARE]\r\n");
    packer.AddFile(pathOf("0001.zip"));
    QList<int> percents;
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    ASSERT_EQ(packer.Pack(zip,
                          [&](int percent) {
                              percents.append(percent);
                              return false;
                          }),
              SupportFilePacker::Result::Packed)
        << packer.ErrorString().toStdString();

    const ZipEntryList expected{{"AD101115.log", "log one\r\n"},
                                {"AD101115 (2).log", "log two\r\n"},
                                {"empty.rec", ""},
                                {"Registry.txt", "[SOFTWARE]\r\n"},
                                {"0001.zip", large}};
    const std::optional<ZipEntryList> packed = ReadZip(zip);
    ASSERT_TRUE(packed.has_value());
    ASSERT_EQ(packed->size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*packed)[i].first, expected[i].first);
        EXPECT_TRUE((*packed)[i].second == expected[i].second) << expected[i].first.toStdString();
    }
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(filesBeside(zip), QStringList{"Support.zip"});
}

// Whatever stops the packing half-way leaves the earlier zip byte for byte and nothing beside.
TEST(SupportFilePacker, AStoppedPackingLeavesNoPartialZip) {
    const QByteArray large = filler(2 * 1024 * 1024);
    TestFiles::write(pathOf("big.log"), large);
    const QString zip = TestEnvironment::dataRoot() + QStringLiteral("/out/Support.zip");
    const QByteArray earlier = "an earlier support file";

    const struct {
        const char* what;
        bool missingFile;
        int cancelAt; // percent; -1 never
        qint64 cap;   // file-size cap; 0 none
        SupportFilePacker::Result result;
    } cases[] = {
        {"cancelled half-way", false, 40, 0, SupportFilePacker::Result::Cancelled},
        {"cancelled before the first entry", false, 0, 0, SupportFilePacker::Result::Cancelled},
        {"a listed file is missing", true, -1, 0, SupportFilePacker::Result::Failed},
        {"the disk fills", false, -1, 256 * 1024, SupportFilePacker::Result::Failed},
    };
    for (const auto& c : cases) {
        TestFiles::write(zip, earlier);
        SupportFilePacker packer;
        packer.AddFile(pathOf("big.log"));
        if (c.missingFile)
            packer.AddFile(pathOf("gone.log"));
        SupportFilePacker::Result result;
        {
            const std::optional<FileSizeLimit> nearlyFull =
                c.cap ? std::optional<FileSizeLimit>(std::in_place, c.cap) : std::nullopt;
            result = packer.Pack(
                zip, [&](int percent) { return c.cancelAt >= 0 && percent >= c.cancelAt; });
        }
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(TestFiles::read(zip), earlier) << c.what;
        EXPECT_EQ(filesBeside(zip), QStringList{"Support.zip"}) << c.what;
        if (c.result == SupportFilePacker::Result::Failed) {
            EXPECT_FALSE(packer.ErrorString().isEmpty()) << c.what;
        }
    }
}

} // namespace
