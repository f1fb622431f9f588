/*
 * Tests bwGeneral's file helpers against files under the test data root. The helpers covered are
 * writing an INI value that is removed when it equals its default, creating unique temporary
 * files, reading one line from a device, and comparing an update file's modification time with one
 * stored in the user registry. Each test builds its own files through the Qt file classes or
 * PrivateProfile, then checks the results. In the update tests, IsUpdateInformationNewer reports
 * an existing file as not newer only after StoreUpdateInformationDate has recorded that file's
 * current time.
 */
#include "Clock.h"
#include "DataRoot.h"
#include "IGeneralUtility.h"
#include "PrivateProfile.h"
#include "RegistryStore.h"
#include "TestEnvironment.h"
#include "bwGeneral.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// One row of the WriteIniValue table: the value written, the default passed with it, and whether
// the key must still be in the file afterwards.
struct IniValueCase {
    const char* value;
    const char* defaultValue;
    bool keyKept;
};

class WriteIniValue : public testing::TestWithParam<IniValueCase> {};

TEST_P(WriteIniValue, DeletesAKeyEqualToItsDefault) {
    const IniValueCase& c = GetParam();
    const QString file = TestEnvironment::dataRoot() + "/Settings.ini";
    PrivateProfile::writeString("General", "Key", "old", file);
    EXPECT_EQ(bwGeneral::WriteIniValue("General", "Key", c.value, file, c.defaultValue), 1);
    EXPECT_EQ(PrivateProfile::readString("General", "Key", "<none>", file),
              c.keyKept ? QString(c.value) : QString("<none>"));
}

// The comparison with the default is case sensitive: "abc" against "ABC" keeps the key. An empty
// value with an empty default removes it, while "0" against an empty default keeps it.
INSTANTIATE_TEST_SUITE_P(Cases, WriteIniValue,
                         testing::Values(IniValueCase{"20", "20", false},
                                         IniValueCase{"20", "0", true}, IniValueCase{"", "", false},
                                         IniValueCase{"0", "", true},
                                         IniValueCase{"abc", "ABC", true})); // case counts

TEST(GetTempFile, NamesAreCreatedExclusivelyAndNeverRepeat) {
    // GetTempFile takes its name prefix from the registered application; the checks below expect
    // every name in the folder to begin with "TAV".
    IGeneralUtility::SetApplication({"Tavrin Net", DataRoot::programFolder(), "TavrinNet3"});
    const QString folder = TestEnvironment::dataRoot() + "/copies";
    QDir().mkpath(folder);
    QSet<QString> names;
    // 300 calls in one folder, cycling through four extensions. Each call must create its file at
    // once, so a later call cannot return the same name.
    for (int i = 0; i < 300; ++i) {
        // TMP in any case keeps the system's own ".tmp".
        const QString extension = QStringList{"log", "TMP", "Tmp", "tmp"}.at(i % 4);
        const QString name = bwGeneral::GetTempFile(folder, extension);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(QFile::exists(name));
        names.insert(name);
    }
    // The set holds 300 entries only if no name was returned twice.
    EXPECT_EQ(names.size(), 300);
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith(folder + "/TAV"));
        // "log" is kept as given, while "TMP", "Tmp" and "tmp" all end as lower-case ".tmp".
        EXPECT_TRUE(name.endsWith(".log") || name.endsWith(".tmp")) << name.toStdString();
    }
}

TEST(GetTempFile, AnEmptyFolderMeansTheTemporaryFolderAndAnUnusableOneFailsQuickly) {
    // With no arguments the file goes into DataRoot's temporary folder and gets the .tmp
    // extension.
    const QString name = bwGeneral::GetTempFile();
    EXPECT_TRUE(name.startsWith(DataRoot::tempFolder() + "/"));
    EXPECT_TRUE(name.endsWith(".tmp"));
    // A folder that does not exist makes GetTempFile return an empty name instead of a path.
    EXPECT_TRUE(bwGeneral::GetTempFile(TestEnvironment::dataRoot() + "/missing", "wav").isEmpty());
}

TEST(ReadLineFromFile, SplitsOnLineFeedsAndDropsCarriageReturns) {
    // Windows and Unix line endings give the same two lines. A trailing "\n" adds no empty line,
    // and every read past the end returns "".
    for (const QByteArray& content : {QByteArray("AB\r\nC"), QByteArray("AB\nC\n")}) {
        QBuffer buffer;
        buffer.setData(content);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_EQ(bwGeneral::ReadLineFromFile(buffer), "AB");
        EXPECT_EQ(bwGeneral::ReadLineFromFile(buffer), "C");
        EXPECT_EQ(bwGeneral::ReadLineFromFile(buffer), "");
        EXPECT_EQ(bwGeneral::ReadLineFromFile(buffer), "");
    }
    // A buffer that was never opened reads as an empty line.
    QBuffer closed;
    EXPECT_EQ(bwGeneral::ReadLineFromFile(closed), "");
}

TEST(ReadLineFromFile, EachByteIsOneCharacterThatWritesBackUnchanged) {
    // Bytes above 0x7F, including 0x80 and 0xFF, must each become one character. The line length
    // equals the byte count and toLatin1 gives back the same bytes, so no multi-byte decoding
    // takes place.
    const QByteArray eightBit("Cr\xe8me \xa3"
                              "5 \x80\xff");
    QBuffer buffer;
    buffer.setData(eightBit + "\r\n");
    buffer.open(QIODevice::ReadOnly);
    const QString line = bwGeneral::ReadLineFromFile(buffer);
    EXPECT_EQ(line.size(), eightBit.size());
    EXPECT_EQ(line.toLatin1(), eightBit);
}

TEST(UpdateInformation, IsNewerUntilStoredThenAgainAfterAChange) {
    const QString key = "Software\\Brackwell\\Tavrin Network v3";
    const QString file = DataRoot::programFolder() + "/UPDATES.RTF";
    // The file does not exist yet, so storing its date must leave no value in the registry.
    EXPECT_FALSE(bwGeneral::IsUpdateInformationNewer(file, key)); // no file: never newer
    bwGeneral::StoreUpdateInformationDate(file, key);
    EXPECT_FALSE(RegistryStore::user().hasValue(key, "UpdateInformationFileDateUTC"));

    QDir().mkpath(DataRoot::programFolder());
    QFile rtf(file);
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1 news}");
    rtf.close();
    // The 400 ms fraction is dropped when the time is stored, which is why the stored string below
    // ends at whole seconds.
    const QDateTime first(QDate(2026, 5, 1), QTime(10, 0, 0, 400), Qt::UTC);
    ASSERT_TRUE(rtf.open(QIODevice::ReadWrite));
    ASSERT_TRUE(rtf.setFileTime(first, QFileDevice::FileModificationTime));
    rtf.close();

    // Nothing is stored for the file yet, so it counts as newer until StoreUpdateInformationDate
    // records its time; after that it is no longer newer.
    EXPECT_TRUE(bwGeneral::IsUpdateInformationNewer(file, key));
    bwGeneral::StoreUpdateInformationDate(file, key);
    EXPECT_EQ(RegistryStore::user().readString(key, "UpdateInformationFileDateUTC"),
              "2026-05-01T10:00:00");
    EXPECT_FALSE(bwGeneral::IsUpdateInformationNewer(file, key));

    ASSERT_TRUE(rtf.open(QIODevice::ReadWrite));
    // A modification one minute later makes the same file newer again.
    ASSERT_TRUE(rtf.setFileTime(first.addSecs(60), QFileDevice::FileModificationTime));
    rtf.close();
    EXPECT_TRUE(bwGeneral::IsUpdateInformationNewer(file, key));
}

// The stored time keeps whole seconds: a file's fraction of a second, even in the last
// second of a day, never makes the same file newer than what was stored of it.
TEST(UpdateInformation, AStoredFileIsNotNewerWhateverItsFractionOfASecond) {
    const QString key = "Software\\Brackwell\\Tavrin Network v3";
    const QString file = DataRoot::programFolder() + "/UPDATES.RTF";
    QDir().mkpath(DataRoot::programFolder());
    QFile rtf(file);
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write("{\\rtf1 news}");
    rtf.close();
    // Each case pairs a modification time with the string it must store. 23:59:59.700 stores
    // 23:59:59 and does not round up into the next day, and 00:00:00.999 stores 00:00:00.
    const struct {
        QTime time;
        const char* stored;
    } cases[] = {
        {QTime(23, 59, 59, 700), "2026-05-01T23:59:59"},
        {QTime(23, 59, 59, 400), "2026-05-01T23:59:59"},
        {QTime(10, 0, 0, 600), "2026-05-01T10:00:00"},
        {QTime(0, 0, 0, 999), "2026-05-01T00:00:00"},
    };
    for (const auto& c : cases) {
        const QDateTime modified(QDate(2026, 5, 1), c.time, Qt::UTC);
        ASSERT_TRUE(rtf.open(QIODevice::ReadWrite));
        ASSERT_TRUE(rtf.setFileTime(modified, QFileDevice::FileModificationTime));
        rtf.close();
        bwGeneral::StoreUpdateInformationDate(file, key);
        EXPECT_EQ(RegistryStore::user().readString(key, "UpdateInformationFileDateUTC"), c.stored)
            << c.stored;
        EXPECT_FALSE(bwGeneral::IsUpdateInformationNewer(file, key)) << c.stored;

        ASSERT_TRUE(rtf.open(QIODevice::ReadWrite));
        // One whole second later is the smallest change that must count as newer after the
        // truncated time was stored.
        ASSERT_TRUE(rtf.setFileTime(modified.addSecs(1), QFileDevice::FileModificationTime));
        rtf.close();
        EXPECT_TRUE(bwGeneral::IsUpdateInformationNewer(file, key)) << "a second later";
    }
}

} // namespace
