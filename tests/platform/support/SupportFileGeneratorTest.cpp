// A support file built from real files and the registry store, saved where the user says and
// uploaded to a local FTP server: the codes of each outcome, and no secret in what leaves.
#include "SupportFileGenerator.h"

#include "DataRoot.h"
#include "LocalFtpServer.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

namespace {

QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QLatin1Char('/') + name;
}

// The entries of a zip, name and content, in order.
QList<std::pair<QString, QByteArray>> entriesOf(const QString& zipPath) {
    // Only the zip format is enabled. If the file cannot be opened, the list comes back empty
    // rather than failing, and archive_read_free runs either way.
    QList<std::pair<QString, QByteArray>> entries;
    archive* zip = archive_read_new();
    archive_read_support_format_zip(zip);
    if (archive_read_open_filename(zip, zipPath.toLocal8Bit().constData(), 65536) == ARCHIVE_OK) {
        archive_entry* entry = nullptr;
        while (archive_read_next_header(zip, &entry) == ARCHIVE_OK) {
            QByteArray content;
            char block[8192];
            // Data is read in 8192-byte blocks until archive_read_data returns 0 at the end of the
            // entry. A negative result ends the loop the same way and keeps what was read so far.
            for (la_ssize_t got; (got = archive_read_data(zip, block, sizeof block)) > 0;)
                content.append(block, got);
            entries.append({QString::fromUtf8(archive_entry_pathname_utf8(entry)), content});
        }
    }
    archive_read_free(zip);
    return entries;
}

QStringList namesOf(const QList<std::pair<QString, QByteArray>>& entries) {
    QStringList names;
    for (const auto& entry : entries)
        names.append(entry.first);
    return names;
}

class SupportFile : public testing::Test {
protected:
    // Two of the four files and one registry value hold secrets ("hunter2", "secret1") that the
    // tests look for in the zip. ChooseSavePath is answered here without a dialog: it keeps the
    // name it was offered and returns savePath, and an empty savePath means the user cancelled.
    void SetUp() override {
        TestFiles::write(pathOf("logs/AD101115.log"), "10:00:00|A|1001\r\n");
        TestFiles::write(pathOf("logs/AD101115.rec"), "");
        TestFiles::write(pathOf("Settings.ini"), "[General]\r\nName=Studio\r\n");
        TestFiles::write(pathOf("Upload.ini"), "[FTP]\r\nHost=h\r\nPassword=hunter2\r\n");
        RegistryStore::machine().writeString("SOFTWARE\\Brackwell", "DebugMode", "2");
        RegistryStore::machine().writeString("SOFTWARE\\Brackwell\\Logon", "LogonPassword",
                                             "secret1");
        generator.ChooseSavePath = [this](const QString& suggested) {
            suggestedName = suggested;
            return savePath;
        };
    }

    // BeginBuild and BeginFileList come first, then the fields and entries. The files are added in
    // this order, and the zip must list them in this same order after Support.txt.
    void build() {
        generator.BeginBuild();
        generator.BeginFileList();
        generator.SupportID = "[BRK42]";
        generator.Reason = "It stopped";
        generator.Description = "TavrinNet3 v3.0.0 Support File for Test Radio";
        generator.AddRegistryKey(RegistryStore::Root::LocalMachine, "SOFTWARE\\Brackwell");
        for (const char* file :
             {"logs/AD101115.log", "logs/AD101115.rec", "Settings.ini", "Upload.ini"})
            generator.AddFile(pathOf(file));
    }

    SupportFileGenerator generator;
    QString savePath = pathOf("saved/Support.zip");
    QString suggestedName;
};

TEST_F(SupportFile, HoldsTheFilesInOrderAndNoSecret) {
    build();
    QList<int> percents;
    QObject::connect(&generator, &SupportFileGenerator::CreateProgress,
                     [&](int percent, bool&) { percents.append(percent); });
    // With these inputs the zip holds Support.txt, the four files in AddFile order, one text file
    // per registry key, and "Left out.txt" last.
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const auto entries = entriesOf(generator.BuiltFile());
    EXPECT_EQ(
        namesOf(entries),
        (QStringList{"Support.txt", "AD101115.log", "AD101115.rec", "Settings.ini", "Upload.ini",
                     "Registry HKEY_LOCAL_MACHINE SOFTWARE Brackwell.txt", "Left out.txt"}));
    EXPECT_FALSE(percents.isEmpty());
    QByteArray everything;
    // All entries are joined so that a secret is caught wherever it ends up, even in the registry
    // dump.
    for (const auto& [name, content] : entries)
        everything += content;
    EXPECT_FALSE(everything.contains("hunter2"));
    EXPECT_FALSE(everything.contains("secret1"));
    EXPECT_TRUE(entries[0].second.contains("[BRK42]"));
    EXPECT_TRUE(entries[0].second.contains("It stopped"));
    // Index 3 is Settings.ini, counting Support.txt as 0. It holds nothing secret, so it must
    // arrive byte for byte.
    EXPECT_EQ(entries[3].second, "[General]\r\nName=Studio\r\n"); // no secret: as it stands
    EXPECT_TRUE(entries[5].second.contains("DebugMode=2"));
    // "Left out.txt" names each withheld value by file, section and key, or by registry name, but
    // not its value.
    EXPECT_TRUE(entries[6].second.contains("Upload.ini [FTP] Password"));
    EXPECT_TRUE(entries[6].second.contains("LogonPassword"));
}

TEST_F(SupportFile, SavedWhereTheUserSaysAndTheBuildIsGoneAtItsEnd) {
    build();
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const QString built = generator.BuiltFile();
    QStringList saved;
    QObject::connect(&generator, &SupportFileGenerator::SaveComplete,
                     [&](const QString& path) { saved.append(path); });
    generator.SaveFile();
    EXPECT_EQ(saved, QStringList{savePath});
    EXPECT_EQ(TestFiles::read(savePath), TestFiles::read(built));
    EXPECT_TRUE(suggestedName.endsWith(".zip"));
    // With savePath empty, ChooseSavePath returns an empty path, so SaveFile must emit no
    // SaveComplete.
    savePath.clear(); // the user cancels the second time: nothing is saved
    generator.SaveFile();
    EXPECT_EQ(saved.size(), 1);
    generator.EndBuild();
    EXPECT_FALSE(QFileInfo::exists(built));
}

TEST_F(SupportFile, ACancelledBuildLeavesNoZip) {
    // A 2 MiB log is added after the others, so progress is reported more than once while the zip
    // is written.
    TestFiles::write(pathOf("logs/big.log"), QByteArray(2 * 1024 * 1024, 'x'));
    build();
    generator.AddFile(pathOf("logs/big.log"));
    QObject::connect(&generator, &SupportFileGenerator::CreateProgress,
                     [&](int percent, bool& cancel) { cancel = percent >= 30; });
    QList<int> errors;
    QObject::connect(&generator, &SupportFileGenerator::CreateError,
                     [&](int code, const QString&) { errors.append(code); });
    EXPECT_EQ(generator.Create(true), SupportFileGenerator::crCancelled);
    EXPECT_EQ(errors, QList<int>{SupportFileGenerator::crCancelled});
    EXPECT_TRUE(generator.BuiltFile().isEmpty());
    // Hidden files are counted too, so no partial zip or temporary file of the build may remain in
    // the temp folder.
    EXPECT_TRUE(QDir(DataRoot::tempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SupportFile, UploadGivesTheCodeOfEachOutcome) {
    build();
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const QString key = SupportFileGenerator::kSupportKey;
    const QString value = SupportFileGenerator::kAddressValue;
    QString site = "Studio";

    // Nothing has been written under kSupportKey yet, so Upload must answer urNoAddress, and that
    // code must have a text.
    EXPECT_EQ(generator.Upload("op@example", site), SupportFileGenerator::urNoAddress);
    EXPECT_FALSE(
        SupportFileGenerator::UploadResultText(SupportFileGenerator::urNoAddress).isEmpty());

    quint16 closedPort = 0;
    {
        // Listening on port 0 takes a free port. When the probe goes out of scope the listener
        // closes, leaving a port that nothing listens on.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The address is given as host:port with no scheme. Connecting there is refused, which must
    // map to urNoConnection, reported both as the result and through UploadError.
    RegistryStore::machine().writeString(key, value, "127.0.0.1:" + QString::number(closedPort));
    QList<int> errors;
    QObject::connect(&generator, &SupportFileGenerator::UploadError,
                     [&](int code, const QString&) { errors.append(code); });
    EXPECT_EQ(generator.Upload("op@example", site), SupportFileGenerator::urNoConnection);
    EXPECT_EQ(errors, QList<int>{SupportFileGenerator::urNoConnection});

    const QString root = pathOf("ftp-root");
    QDir().mkpath(root + "/incoming");
    LocalFtpServer server;
    // Without the local FTP server the rest cannot run, so the test is skipped rather than failed.
    if (!server.start(root))
        GTEST_SKIP() << "no local FTP server (the Debian package python3-pyftpdlib)";
    RegistryStore::machine().writeString(key, value, "ftp://" + server.host() + "/incoming/");
    int completed = 0;
    QObject::connect(&generator, &SupportFileGenerator::UploadComplete, [&] { ++completed; });
    EXPECT_EQ(generator.Upload("op@example", site), SupportFileGenerator::urSent);
    EXPECT_EQ(completed, 1);
    // Exactly one file must arrive in the upload folder. Its name is not checked, but its bytes
    // must match the built zip.
    const QStringList sent = QDir(root + "/incoming").entryList(QDir::Files);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(TestFiles::read(root + "/incoming/" + sent[0]),
              TestFiles::read(generator.BuiltFile()));
}

} // namespace
