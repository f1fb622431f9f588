// A support file built from real files and the registry store, saved where the user says and
// uploaded to a local FTP server: the codes of each outcome, and no secret in what leaves.
#include "SupportFileGenerator.h"

#include "DataRoot.h"
#include "ForeignFiles.h"
#include "LocalFtpServer.h"
#include "RegistryStore.h"
#include "SupportAddress.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "WriterFiles.h"
#include "ZipEntries.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Every file the tests use lies in the fresh data root of the current test.
QString pathOf(const QString& name) {
    return TestEnvironment::dataRoot() + QLatin1Char('/') + name;
}

class SupportFile : public testing::Test {
protected:
    // Two of the inputs hold secrets: the Upload.ini password and the LogonPassword registry
    // value. The tests check that neither appears in the zip.
    void SetUp() override {
        TestFiles::write(pathOf("logs/AD101115.log"), "10:00:00|A|1001\r\n");
        TestFiles::write(pathOf("logs/AD101115.rec"), "");
        TestFiles::write(pathOf("Settings.ini"), "[General]\r\nName=Studio\r\n");
        TestFiles::write(pathOf("Upload.ini"), "[FTP]\r\nHost=h\r\nPassword=hunter2\r\n");
        RegistryStore::machine().writeString("SOFTWARE\\Brackwell", "DebugMode", "2");
        RegistryStore::machine().writeString("SOFTWARE\\Brackwell\\Logon", "LogonPassword",
                                             "secret1");
        SupportContactDetails sender;
        sender.Name = "Ann Operator";
        sender.Email = "ann@station.example";
        // Without a stored sender, Create refuses to build, as the sender test shows, so SetUp
        // stops here.
        ASSERT_TRUE(sender.Save());
        generator.ContactDetails() = SupportContactDetails::Stored();
        // This takes the place of the user's save dialog. It records the name the generator
        // suggests and answers with savePath, where an empty path means the user cancelled.
        generator.ChooseSavePath = [this](const QString& suggested) {
            suggestedName = suggested;
            return savePath;
        };
    }

    // The same metadata, registry key and four files for every test. Files added after this call
    // follow these in the zip.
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
    // The handler leaves its cancel flag untouched, so the build runs to the end.
    QObject::connect(&generator, &SupportFileGenerator::CreateProgress,
                     [&](int percent, bool&) { percents.append(percent); });
    QMap<QString, int> entryPercents;
    QObject::connect(&generator, &SupportFileGenerator::CreateEntryProgress,
                     [&](const QString& entry, int percent) { entryPercents[entry] = percent; });
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const auto entries = ZipEntries(generator.BuiltFile());
    EXPECT_EQ(entryPercents.value("AD101115.log"), 100);
    EXPECT_EQ(entryPercents.value("Upload.ini"), 100);
    // Support.txt comes first, the files follow in the order added, then the registry dump, then
    // the list of what was left out.
    EXPECT_EQ(
        ZipEntryNames(entries),
        (QStringList{"Support.txt", "AD101115.log", "AD101115.rec", "Settings.ini", "Upload.ini",
                     "Registry HKEY_LOCAL_MACHINE SOFTWARE Brackwell.txt", "Left out.txt"}));
    EXPECT_FALSE(percents.isEmpty());
    QByteArray everything;
    for (const auto& [name, content] : entries)
        everything += content;
    // Neither secret may appear in any entry, the list of left-out items included.
    EXPECT_FALSE(everything.contains("hunter2"));
    EXPECT_FALSE(everything.contains("secret1"));
    EXPECT_TRUE(entries[0].second.contains("[BRK42]"));
    EXPECT_TRUE(entries[0].second.contains("It stopped"));
    EXPECT_TRUE(entries[0].second.contains("Ann Operator"));
    EXPECT_TRUE(entries[0].second.contains("ann@station.example"));
    // Settings.ini holds no secret, so it is packed byte for byte.
    EXPECT_EQ(entries[3].second, "[General]\r\nName=Studio\r\n"); // no secret: as it stands
    EXPECT_TRUE(entries[5].second.contains("DebugMode=2"));
    // The list of left-out items names what was withheld, by file, section and key, and by
    // registry value name.
    EXPECT_TRUE(entries[6].second.contains("Upload.ini [FTP] Password"));
    EXPECT_TRUE(entries[6].second.contains("LogonPassword"));
}

// A file given with the name it goes by is packed under it, folder signs made blanks.
TEST_F(SupportFile, AFileGoesByTheNameItIsGiven) {
    build();
    // The path's slash in the given name becomes a blank, so "North/South" is packed as "North
    // South".
    generator.AddFile(pathOf("logs/AD101115.log"), "Split 1 North/South - Local Log - AD.log");
    generator.AddFile(pathOf("Settings.ini"), "Split 2 - Settings.ini");
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const ZipEntryList entries = ZipEntries(generator.BuiltFile());
    const QStringList names = ZipEntryNames(entries);
    ASSERT_TRUE(names.contains("Split 1 North South - Local Log - AD.log"))
        << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Split 2 - Settings.ini"));
    // Only the entry name changes; the content is that of the source file.
    EXPECT_EQ(entries[names.indexOf("Split 1 North South - Local Log - AD.log")].second,
              TestFiles::read(pathOf("logs/AD101115.log")));
}

// The folder the user chose keeps every other file, even a leftover of the program's own
// stopped saves: only its own folders are ever cleared.
TEST_F(SupportFile, SavedWhereTheUserSaysAndTheBuildIsGoneAtItsEnd) {
    const QString chosen = QFileInfo(savePath).path();
    QDir().mkpath(chosen);
    // This records the chosen folder so that the end of the test can confirm nothing the program
    // did not write there was changed.
    const ForeignFiles foreign({chosen});
    // This is the name the program's own writer would give a save in progress beside the target,
    // here left behind by an earlier save that stopped.
    const QString stopped = WriterFiles::besideName(savePath, WriterFiles::Kind::New);
    TestFiles::write(stopped, "a save stopped before");
    build();
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const QString built = generator.BuiltFile();
    QStringList saved;
    QObject::connect(&generator, &SupportFileGenerator::SaveComplete,
                     [&](const QString& path) { saved.append(path); });
    generator.SaveFile();
    // SaveComplete carries the path the dialog returned, and the saved file matches the built one
    // byte for byte.
    EXPECT_EQ(saved, QStringList{savePath});
    EXPECT_EQ(TestFiles::read(savePath), TestFiles::read(built));
    EXPECT_TRUE(suggestedName.endsWith(".zip"));
    savePath.clear(); // the user cancels the second time: nothing is saved
    // An empty answer from the dialog saves nothing and emits no SaveComplete.
    generator.SaveFile();
    EXPECT_EQ(saved.size(), 1);
    // EndBuild removes the built zip from the program's own folder.
    generator.EndBuild();
    EXPECT_FALSE(QFileInfo::exists(built));
    foreign.expectUntouched();
    EXPECT_TRUE(QFileInfo::exists(stopped));
}

TEST_F(SupportFile, ACancelledBuildLeavesNoZip) {
    // 2 MiB gives the build enough work for progress to reach 30 percent before it ends.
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
    // Hidden files are listed too, so a half-written zip kept under a dot name would also fail the
    // test.
    EXPECT_TRUE(QDir(DataRoot::tempFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(SupportFile, NothingIsBuiltUntilTheSenderIsKnown) {
    for (const auto& [name, email] :
         {std::pair{"", "ann@station.example"}, std::pair{"Ann", " "}}) {
        generator.ContactDetails().Name = name;
        generator.ContactDetails().Email = email;
        build();
        int started = 0;
        const auto connection =
            QObject::connect(&generator, &SupportFileGenerator::CreateStarted, [&] { ++started; });
        EXPECT_EQ(generator.Create(true), SupportFileGenerator::crContactDetailsNeeded);
        // The refusal comes before CreateStarted, so no build has begun.
        EXPECT_EQ(started, 0);
        EXPECT_TRUE(generator.BuiltFile().isEmpty());
        // The handler holds a reference to this round's counter, so it must go before that counter
        // ends.
        QObject::disconnect(connection);
    }
}

TEST_F(SupportFile, UploadGivesTheCodeOfEachOutcome) {
    build();
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    const QString key = SupportAddress::kKey;
    const QString value = SupportAddress::kUploadValue;
    QString site = "Studio";

    // No upload address is stored yet in the registry store, so the first upload has nowhere to
    // go.
    EXPECT_EQ(generator.Upload("op@example.org", site), SupportFileGenerator::urNoAddress);
    EXPECT_FALSE(
        SupportFileGenerator::UploadResultText(SupportFileGenerator::urNoAddress).isEmpty());

    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        // The probe takes a free port and gives it up at the end of the block, so an upload to
        // that port finds nobody listening.
        closedPort = probe.serverPort();
    }
    RegistryStore::machine().writeString(key, value, "127.0.0.1:" + QString::number(closedPort));
    QList<int> errors;
    QObject::connect(&generator, &SupportFileGenerator::UploadError,
                     [&](int code, const QString&) { errors.append(code); });
    EXPECT_EQ(generator.Upload("op@example.org", site), SupportFileGenerator::urNoConnection);
    // The failed connection is also reported once through UploadError.
    EXPECT_EQ(errors, QList<int>{SupportFileGenerator::urNoConnection});
    // A malformed sender is reported as its own result while the address is set.
    EXPECT_EQ(generator.Upload("op at example", site), SupportFileGenerator::urInvalidEmail);

    const QString root = pathOf("ftp-root");
    QDir().mkpath(root + "/incoming");
    LocalFtpServer server;
    if (!server.start(root))
        GTEST_SKIP() << "no local FTP server (the Debian package python3-pyftpdlib)";
    RegistryStore::machine().writeString(key, value, "ftp://" + server.host() + "/incoming/");
    int completed = 0;
    QObject::connect(&generator, &SupportFileGenerator::UploadComplete, [&] { ++completed; });
    EXPECT_EQ(generator.Upload("op@example.org", site), SupportFileGenerator::urSent);
    EXPECT_EQ(completed, 1);
    const QStringList sent = QDir(root + "/incoming").entryList(QDir::Files);
    ASSERT_EQ(sent.size(), 1);
    // The uploaded name starts with the support ID and the site, followed by " - ".
    EXPECT_TRUE(sent[0].startsWith("[BRK42] Studio - ")) << sent[0].toStdString();
    EXPECT_EQ(TestFiles::read(root + "/incoming/" + sent[0]),
              TestFiles::read(generator.BuiltFile()));
}

// A file above the machine registry's size limit is sent only when the user agrees; a sender
// or support ID that the service refuses gives its own answer, and no upload error besides.
TEST_F(SupportFile, LargeFilesAskFirstAndRefusedSendersAndIdsHaveTheirAnswers) {
    build();
    ASSERT_EQ(generator.Create(true), SupportFileGenerator::crBuilt);
    // The limits in the cases below are set around the built zip's size.
    const qint64 size = QFileInfo(generator.BuiltFile()).size();
    const QString root = pathOf("ftp-root");
    QDir().mkpath(root + "/incoming");
    LocalFtpServer server;
    // The server refuses that sender's password and any file name holding that ID. Those cases
    // test how the generator reports each refusal.
    server.refusePassword("blocked@example.org");
    server.refuseNamesHolding("BRK666");
    if (!server.start(root))
        GTEST_SKIP() << "no local FTP server (the Debian package python3-pyftpdlib)";
    RegistryStore::machine().writeString(SupportAddress::kKey, SupportAddress::kUploadValue,
                                         "ftp://" + server.host() + "/incoming/");
    QList<int> warnings;
    bool cancelLarge = false;
    QObject::connect(&generator, &SupportFileGenerator::UploadSizeWarning,
                     [&](int code, bool& cancel) {
                         warnings.append(code);
                         cancel = cancelLarge;
                     });
    QList<int> errors;
    QObject::connect(&generator, &SupportFileGenerator::UploadError,
                     [&](int code, const QString&) { errors.append(code); });

    // In each case the limit goes into the registry store before the upload. The cancel flag is
    // the answer to a size warning, and the last two fields are the expected result and whether a
    // warning was given.
    const struct {
        const char* what;
        QString limit; // bytes; empty: the default
        bool cancel;
        QString email;
        QString supportId;
        int result;
        bool warned;
    } cases[] = {
        {"small", "", false, "op@example.org", "[BRK42]", SupportFileGenerator::urSent, false},
        {"at the limit", QString::number(size), false, "op@example.org", "[BRK42]",
         SupportFileGenerator::urSent, false},
        {"large, sent", QString::number(size - 1), false, "op@example.org", "[BRK42]",
         SupportFileGenerator::urSent, true},
        {"large, cancelled", "0", true, "op@example.org", "[BRK42]",
         SupportFileGenerator::urCancelled, true},
        {"unreadable limit", "lots", false, "op@example.org", "[BRK42]",
         SupportFileGenerator::urSent, false},
        {"sender refused", "", false, "blocked@example.org", "[BRK42]",
         SupportFileGenerator::urEmailBlocked, false},
        {"support ID refused", "", false, "op@example.org", "[BRK666]",
         SupportFileGenerator::urSupportIdBlocked, false},
        {"no support ID", "", false, "op@example.org", "", SupportFileGenerator::urSent, false},
    };
    for (const auto& c : cases) {
        // An empty limit removes the value, so the default applies.
        if (c.limit.isEmpty())
            RegistryStore::machine().deleteValue(SupportAddress::kKey,
                                                 SupportAddress::kUploadWarningSizeValue);
        else
            RegistryStore::machine().writeString(SupportAddress::kKey,
                                                 SupportAddress::kUploadWarningSizeValue, c.limit);
        cancelLarge = c.cancel;
        generator.SupportID = c.supportId;
        warnings.clear();
        errors.clear();
        // Each case gets a fresh site string.
        QString site = "Studio";
        EXPECT_EQ(generator.Upload(c.email, site), c.result) << c.what;
        // Element by element: QList's own == hands memcmp the null data of a list made empty.
        if (c.warned) {
            EXPECT_THAT(warnings, testing::ElementsAre(SupportFileGenerator::kLargeFileWarning))
                << c.what;
        } else {
            EXPECT_THAT(warnings, testing::IsEmpty()) << c.what;
        }
        // No case reports an UploadError, not even the refusals.
        EXPECT_TRUE(errors.isEmpty()) << c.what;
    }
    // The warning code is compared against its fixed 32-bit value.
    EXPECT_EQ(SupportFileGenerator::kLargeFileWarning, int(0x80040001u));
    // Sent under the support ID and site (the same name each time); nothing under a refused
    // name, and no temporary file of it.
    const QString built = QFileInfo(generator.BuiltFile()).fileName();
    QStringList sent = QDir(root + "/incoming").entryList(QDir::Files);
    sent.sort();
    // Every sent case with "[BRK42]" writes the same name, and the case without an ID writes
    // "Studio - " plus the built name. Sorted, the "S" (0x53) of "Studio" comes before "[" (0x5B).
    EXPECT_EQ(sent, (QStringList{"Studio - " + built, "[BRK42] Studio - " + built}));
}

} // namespace
