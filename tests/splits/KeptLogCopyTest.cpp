/*
 * Tests KeptLogCopy. Keep records bytes for a path, and Take hands them back at most once, only
 * while the disk still holds that same unchanged file with exactly those bytes. The fixture writes
 * kCopy to a temporary file and keeps it. The parameterised suite then alters the file in one of
 * four ways before Take and expects nothing back.
 */
#include "KeptLogCopy.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

const QByteArray kCopy = QByteArrayLiteral("00:03:00 AA 1001\r\n00:03:00 AA 1002\r\n");

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

struct KeptCopyFixture : testing::Test {
    QTemporaryDir folder;
    // Built from folder, which works only because folder is declared, and so initialised, before
    // this member.
    QString copy = folder.filePath(QStringLiteral("AD20101115.LOG"));
    KeptLogCopy kept;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(writeFile(copy, kCopy));
        // Kept after the file is written, so the kept bytes match the disk.
        kept.Keep(copy, kCopy);
    }
};

TEST_F(KeptCopyFixture, TheBytesOfAnUnchangedCopyAreGivenOutOnce) {
    const std::optional<QByteArray> first = kept.Take(copy);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, kCopy);
    // The first Take used the copy up.
    EXPECT_FALSE(kept.Take(copy).has_value());
}

TEST_F(KeptCopyFixture, AskingForAnotherFileGivesNothingAndForgetsTheCopy) {
    // A Take for any other path also drops the kept copy.
    EXPECT_FALSE(kept.Take(folder.filePath(QStringLiteral("AD20101116.LOG"))).has_value());
    EXPECT_FALSE(kept.Take(copy).has_value());
}

TEST_F(KeptCopyFixture, BytesThatAreNotWhatTheFileHoldsAreNotKept) {
    // The second Keep replaces the first. Because its bytes differ from the file, nothing is kept,
    // not even the earlier matching bytes.
    kept.Keep(copy, kCopy + "00:06:00 AA 1003\r\n");
    EXPECT_FALSE(kept.Take(copy).has_value());
}

struct Change {
    const char* name;
    std::function<bool(const QString& path, const QString& folder)> apply;
};

class KeptCopyAfterAChange : public KeptCopyFixture, public testing::WithParamInterface<Change> {};

// Whatever happened to the file since, its breaks come from the disk.
TEST_P(KeptCopyAfterAChange, GivesNothing) {
    ASSERT_TRUE(GetParam().apply(copy, folder.path()));
    EXPECT_FALSE(kept.Take(copy).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    KeptLogCopy, KeptCopyAfterAChange,
    testing::Values(
        Change{"Removed", [](const QString& path, const QString&) { return QFile::remove(path); }},
        Change{"GrownByALine",
               [](const QString& path, const QString&) {
                   QFile file(path);
                   return file.open(QIODevice::Append) && file.write("00:06:00 AA 1003\r\n") > 0;
               }},
        Change{"ReplacedBySameBytesAndTime",
               [](const QString& path, const QString& folder) {
                   // Another copy put in place by rename: the same size and time, another file.
                   const QString other = folder + QStringLiteral("/other.TMP");
                   // Sets the new file's modification time to the original's, so size and time
                   // both match after the rename.
                   const QDateTime modified = QFileInfo(path).lastModified();
                   QFile file(other);
                   return writeFile(other, kCopy) && file.open(QIODevice::ReadWrite) &&
                          file.setFileTime(modified, QFileDevice::FileModificationTime) &&
                          std::rename(other.toLocal8Bit().constData(),
                                      path.toLocal8Bit().constData()) == 0;
               }},
        Change{"RewrittenInPlaceLater",
               [](const QString& path, const QString&) {
                   QFile file(path);
                   // Moves only the modification time 5 seconds later, leaving the bytes as kept.
                   return file.open(QIODevice::ReadWrite) &&
                          file.setFileTime(QFileInfo(path).lastModified().addSecs(5),
                                           QFileDevice::FileModificationTime);
               }}),
    [](const testing::TestParamInfo<Change>& info) { return info.param.name; });

} // namespace
