/*
 * Checks that FileIdentity::Of gives equal identities only for a file left alone since its
 * identity was taken, and no identity at all for a missing path. Each case writes the same log
 * into its own temporary folder, takes an identity, applies one change and compares a fresh
 * identity with the first.
 */
#include "FileIdentity.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// True only when the file opened and every byte was written; the Truncate flag makes a rewrite
// replace rather than extend.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Whatever happens to the file after its identity was taken, the identity tells.
TEST(FileIdentity, TellsTheVerySameUnchangedFileFromAnyOther) {
    // Each change reports whether its step worked, so a failed step stops the case at ASSERT_TRUE
    // before any comparison.
    const struct {
        const char* name;
        std::function<bool(const QString& path, const QString& folder)> change;
        bool same;
    } cases[] = {
        {"left alone", [](const QString&, const QString&) { return true; }, true},
        {"renamed over by a file of the same bytes",
         [](const QString& path, const QString& folder) {
             const QString other = folder + "/other";
             return writeFile(other, "00:03:00 AA 1001\r\n") &&
                    std::rename(QFile::encodeName(other), QFile::encodeName(path)) == 0;
         },
         false},
        {"written to",
         [](const QString& path, const QString&) {
             QFile file(path);
             return file.open(QIODevice::Append) && file.write("x") == 1;
         },
         false},
        {"its time set back",
         [](const QString& path, const QString&) {
             QFile file(path);
             // Only the modification time moves, one hour back; the bytes stay as written.
             return file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("AD101115.log");
        ASSERT_TRUE(writeFile(path, "00:03:00 AA 1001\r\n"));
        const std::optional<FileIdentity> before = FileIdentity::Of(path);
        ASSERT_TRUE(before.has_value());
        ASSERT_TRUE(c.change(path, folder.path()));
        // Compares optionals, which are equal only when both hold equal identities.
        EXPECT_EQ(FileIdentity::Of(path) == before, c.same);
    }
}

TEST(FileIdentity, AMissingFileHasNone) {
    QTemporaryDir folder;
    EXPECT_FALSE(FileIdentity::Of(folder.filePath("missing.log")).has_value());
}

} // namespace
