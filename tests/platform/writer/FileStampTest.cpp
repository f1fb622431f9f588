#include "FileStamp.h"
#include "TestFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Whatever happens to the file after it was stamped, the stamp tells: a change of what it holds
// or a file put in its place is a change; a change of its attributes alone is one only to ==.
TEST(FileStamp, TellsTheVerySameUnchangedFileFromAnyOther) {
    const struct {
        const char* name;
        std::function<bool(const QString& path, const QString& folder)> change;
        bool unchanged;
        bool equal;
    } cases[] = {
        {"left alone", [](const QString&, const QString&) { return true; }, true, true},
        {"renamed over by a file of the same bytes",
         [](const QString& path, const QString& folder) {
             const QString other = folder + "/other";
             return writeFile(other, "00:03:00 AA 1001\r\n") &&
                    std::rename(QFile::encodeName(other), QFile::encodeName(path)) == 0;
         },
         false, false},
        {"written to",
         [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::Append) && file.write("x") == 1;
         },
         false, false},
        {"its time set back",
         [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime);
         },
         false, false},
        {"its permissions changed",
         [](const QString& path, const QString&) {
             return QFile::setPermissions(path, QFileDevice::ReadOwner);
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("AD101115.log");
        ASSERT_TRUE(writeFile(path, "00:03:00 AA 1001\r\n"));
        const std::optional<FileStamp> before = FileStamp::Of(path);
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(before->Type, FileStamp::Kind::File);
        TestFiles::waitUntilSettled(path); // a change from now on is dated anew
        ASSERT_TRUE(c.change(path, folder.path()));
        const std::optional<FileStamp> after = FileStamp::Of(path);
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(after->IsUnchangedFrom(*before), c.unchanged);
        EXPECT_EQ(before->IsUnchangedAt(path), c.unchanged);
        EXPECT_EQ(*after == *before, c.equal);
    }
}

TEST(FileStamp, AMissingFileHasNoneAndIsNeverUnchanged) {
    QTemporaryDir folder;
    const QString path = folder.filePath("AD101115.log");
    EXPECT_FALSE(FileStamp::Of(path).has_value());
    ASSERT_TRUE(writeFile(path, "x"));
    const std::optional<FileStamp> stamp = FileStamp::Of(path);
    ASSERT_TRUE(stamp.has_value());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(stamp->IsUnchangedAt(path));
}

// A folder stays the same entry while things come and go in it; one removed and made again at
// its path is another, even where the inode is given again.
TEST(FileStamp, AFolderIsTheSameEntryUntilItIsMadeAgain) {
    QTemporaryDir root;
    const QString path = root.filePath("Profile");
    ASSERT_TRUE(QDir().mkdir(path));
    const std::optional<FileStamp> made = FileStamp::Of(path);
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->Type, FileStamp::Kind::Folder);

    ASSERT_TRUE(writeFile(path + "/Settings.ini", "[General]\r\n"));
    const std::optional<FileStamp> filled = FileStamp::Of(path);
    ASSERT_TRUE(filled.has_value());
    EXPECT_TRUE(filled->IsSameEntry(*made));

    TestFiles::waitUntilSettled(path); // the next folder is born in a later tick
    ASSERT_TRUE(QDir(path).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(path));
    const std::optional<FileStamp> again = FileStamp::Of(path);
    ASSERT_TRUE(again.has_value());
    if (again->Inode == made->Inode && made->BornNs == 0)
        GTEST_SKIP() << "the file system gave the inode again and keeps no birth time";
    EXPECT_FALSE(again->IsSameEntry(*made));
}

// An open file keeps its stamp when another takes its name: the name's stamp tells them apart.
TEST(FileStamp, AnOpenFileIsTheOneAtItsNameUntilAnotherTakesIt) {
    QTemporaryDir root;
    const QString path = root.filePath("Settings.ini");
    ASSERT_TRUE(writeFile(path, "[General]\r\n"));
    QFile open(path);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    const std::optional<FileStamp> held = FileStamp::OfOpen(open.handle());
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->IsUnchangedAt(path));

    const QString other = root.filePath("other");
    ASSERT_TRUE(writeFile(other, "[General]\r\n"));
    ASSERT_EQ(std::rename(QFile::encodeName(other), QFile::encodeName(path)), 0);
    EXPECT_FALSE(held->IsUnchangedAt(path));
    const std::optional<FileStamp> stillHeld = FileStamp::OfOpen(open.handle());
    ASSERT_TRUE(stillHeld.has_value());
    EXPECT_TRUE(stillHeld->IsUnchangedFrom(*held));
    EXPECT_FALSE(FileStamp::OfOpen(-1).has_value());
}

// A link is followed to what it names unless the link itself is asked for.
TEST(FileStamp, ALinkIsStampedItselfOnlyWhenAskedFor) {
    QTemporaryDir root;
    const QString target = root.filePath("Settings.ini");
    const QString link = root.filePath("Link.ini");
    ASSERT_TRUE(writeFile(target, "[General]\r\n"));
    ASSERT_TRUE(QFile::link(target, link));
    const std::optional<FileStamp> file = FileStamp::Of(target);
    const std::optional<FileStamp> followed = FileStamp::Of(link);
    const std::optional<FileStamp> itself = FileStamp::Of(link, FileStamp::Links::NotFollowed);
    ASSERT_TRUE(file && followed && itself);
    EXPECT_TRUE(followed->IsUnchangedFrom(*file));
    EXPECT_FALSE(itself->IsSameEntry(*file));
    EXPECT_EQ(itself->Type, FileStamp::Kind::Link);
}

} // namespace
