#include "RegistryStore.h"
#include "DataRoot.h"
#include "IniFile.h"
#include "LockWaitsAsLongAsHeld.h"
#include "PrivateProfile.h"
#include "ProcessesAtOnce.h"
#include "ReportedLines.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "UnreadableForms.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RegistryStore, StoresLiveUnderTheDataRootAndApart) {
    RegistryStore::machine().writeInt("SOFTWARE\\Brackwell", "DebugMode", -1);
    RegistryStore::user().writeString("Software\\Brackwell\\Tavrin Network v3", "LastProfile",
                                      "Main");
    EXPECT_TRUE(RegistryStore::machine().filePath().startsWith(DataRoot::root()));
    EXPECT_EQ(RegistryStore::machine().readInt("software\\brackwell\\", "debugmode", 0), -1);
    EXPECT_EQ(RegistryStore::user().readInt("SOFTWARE\\Brackwell", "DebugMode", 7), 7);
    EXPECT_EQ(
        RegistryStore::user().readString("Software/Brackwell/Tavrin Network v3", "LastProfile"),
        "Main");
}

TEST(RegistryStore, DeleteKeyRemovesTheKeyAndEveryKeyBelowItOnly) {
    RegistryStore& store = RegistryStore::machine();
    const QString cards = "SOFTWARE\\Brackwell\\Hardware\\Profiles\\Main";
    store.writeInt(cards + "\\Card1", "Type", 1);
    store.writeInt(cards + "\\Card1\\Line3", "Usage", 150);
    store.writeInt(cards + "Other\\Card1", "Type", 2);
    EXPECT_TRUE(store.deleteKey(cards));
    EXPECT_FALSE(store.hasValue(cards + "\\Card1", "Type"));
    EXPECT_FALSE(store.hasValue(cards + "\\Card1\\Line3", "Usage"));
    EXPECT_EQ(store.readInt(cards + "Other\\Card1", "Type", 0), 2);
}

// Two processes (the network program and the controller, say) each writing 150 values under
// one key at the same time: every value of both is there afterwards.
TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNoValue) {
    constexpr int kValues = 150;
    const QString key = "Software\\Brackwell\\Tavrin Network v3\\Windows";
    const QStringList names{"Network", "Controller"};
    const std::vector<bool> written = [&] {
        const LockWaitsAsLongAsHeld waitsForTheOther;
        return ProcessesAtOnce::Run(2, [&](int process) {
            bool all = true;
            for (int i = 0; i < kValues; ++i)
                all = RegistryStore::user().writeInt(key, names[process] + QString::number(i), i) &&
                      all;
            return all;
        });
    }();
    EXPECT_EQ(written, std::vector<bool>(2, true));
    int missing = 0;
    for (const QString& name : names) {
        for (int i = 0; i < kValues; ++i)
            missing += RegistryStore::user().readInt(key, name + QString::number(i), -1) != i;
    }
    EXPECT_EQ(missing, 0);
}

// A store (or a settings file) in a form that these files never take, as a Windows export writes
// one in UTF-16, or as an editor leaves one with its mark twice: reads give the defaults, writes
// fail, the file keeps every byte, and the debug log says why.
class UnreadableStore : public testing::TestWithParam<UnreadableForm> {};

TEST_P(UnreadableStore, IsLeftByteForByteAndSaid) {
    const QByteArray bytes = GetParam().bytes;
    const QString store = RegistryStore::user().filePath();
    const QString settings = TestEnvironment::dataRoot() + "/profile/Settings.ini";
    TestFiles::write(store, bytes);
    TestFiles::write(settings, bytes);
    const ReportedLines reported;
    EXPECT_EQ(RegistryStore::user().readString("Software\\Brackwell", "LastProfile", "none"),
              "none");
    EXPECT_FALSE(RegistryStore::user().writeString("Software\\Brackwell", "LastProfile", "Main"));
    EXPECT_FALSE(RegistryStore::user().deleteValue("Software\\Brackwell", "Other"));
    EXPECT_FALSE(RegistryStore::user().deleteKey("Software\\Brackwell"));
    EXPECT_FALSE(PrivateProfile::writeString("General", "NumberSplits", "2", settings));
    IniFile held(settings);
    EXPECT_FALSE(held.load());
    held.writeString("General", "NumberSplits", "3");
    EXPECT_FALSE(held.save());
    EXPECT_EQ(TestFiles::read(store), bytes);
    EXPECT_EQ(TestFiles::read(settings), bytes);
    EXPECT_TRUE(reported.text().contains("'" + store + "' cannot be read: " + GetParam().why))
        << reported.text().toStdString();
}

const QString kExported = QStringLiteral("[Software\\Brackwell]\r\nLastProfile=Main\r\n");

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableStore, testing::ValuesIn(UnreadableForms::Of(kExported)),
                         UnreadableForms::NameOf);

TEST(RegistryStore, MissingValuesGiveTheDefault) {
    EXPECT_EQ(RegistryStore::machine().readString("SOFTWARE\\Nothing", "Value", "dflt"), "dflt");
    EXPECT_FALSE(QFile::exists(RegistryStore::machine().filePath()));
}

// Like the registry it stands for, the store holds any text under any key: a profile named
// "Studio [A]" and a Polish station name read back as written.
TEST(RegistryStore, HoldsAnyTextUnderAnyKeyPath) {
    RegistryStore& store = RegistryStore::machine();
    const QString key = "SOFTWARE\\Brackwell\\Hardware\\Profiles\\Studio [A]\\Card1\\Line2";
    const QString description = QString::fromUtf8("Łódź \"on air\" ✓");
    ASSERT_TRUE(store.writeString(key, "Description", description));
    ASSERT_TRUE(store.writeInt(key, "Action", 151));
    EXPECT_EQ(store.readString(key, "Description"), description);
    EXPECT_EQ(store.readInt(key, "Action", 0), 151);
    EXPECT_TRUE(store.deleteKey("SOFTWARE\\Brackwell\\Hardware\\Profiles\\Studio [A]"));
    EXPECT_FALSE(store.hasValue(key, "Action"));
}

// The registry keeps a value's text to the character: quotes the writer gave and blanks at
// either end are part of it, and of names too.
TEST(RegistryStore, ReadsEveryTextBackAsWritten) {
    RegistryStore& store = RegistryStore::user();
    const QString key = "Software\\Brackwell\\Tavrin Network v3";
    const QString texts[] = {
        "\"Radio North\"", "'single'",        " spaced ", "\t tab", "\"", "' x", "a=b",
        "; not a comment", "[not a section]", ""};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        ASSERT_TRUE(store.writeString(key, "Station", text));
        ASSERT_TRUE(store.writeString(key, text.isEmpty() ? " " : text, "named"));
        ASSERT_TRUE(store.writeString(key + "\\" + text + " ", "Value", "under"));
        EXPECT_EQ(store.readString(key, "Station", "<none>"), text);
        EXPECT_EQ(store.readString(key, text.isEmpty() ? " " : text, "<none>"), "named");
        EXPECT_EQ(store.readString(key + "\\" + text + " ", "Value", "<none>"), "under");
        EXPECT_EQ(store.readString(key + "\\" + text, "Value", "<none>"), "<none>")
            << "the key's trailing blank is part of its name";
    }
    EXPECT_EQ(store.readString(key, "Station ", "<none>"), "<none>");
    EXPECT_EQ(store.readInt(key, " spaced ", 7), 0) << "found, and \"named\" holds no number";
}

struct StoredBytesCase {
    const char* name;
    bool marked;      // the file begins with the UTF-8 mark
    QByteArray bytes; // the value as another program or an older version left it
    QString reads;
};

void PrintTo(const StoredBytesCase& c, std::ostream* out) {
    *out << c.name;
}

class RegistryStoredBytes : public testing::TestWithParam<StoredBytesCase> {};

// Each byte means what it was written as: a well-formed UTF-8 sequence its character, any other
// byte its code-page character, whether the file is marked as UTF-8 or not. Saving another
// value rewrites the file without changing what any of its characters reads as.
TEST_P(RegistryStoredBytes, ReadAsWrittenAndKeptThroughTheNextSave) {
    const StoredBytesCase& c = GetParam();
    RegistryStore& store = RegistryStore::machine();
    const QString key = "SOFTWARE\\Brackwell";
    TestFiles::write(store.filePath(), (c.marked ? "\xEF\xBB\xBF[" : "[") + key.toUtf8() +
                                           "]\r\nStation=" + c.bytes +
                                           "\r\n[Caf\xE9 \xC5\x81\xC3\xB3"
                                           "d\xC5\xBA]\r\n"
                                           "Key=x\r\n");
    EXPECT_EQ(store.readString(key, "Station"), c.reads);
    ASSERT_TRUE(store.writeString(key, "Other", "written"));
    EXPECT_EQ(store.readString(key, "Station"), c.reads);
    EXPECT_EQ(store.readString(QString::fromUtf8("Café Łódź"), "Key"), "x");
    const QByteArray saved = TestFiles::read(store.filePath());
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF")) << "saved as UTF-8, marked so";
    EXPECT_TRUE(saved.contains("Station=" + c.reads.toUtf8() + "\r\n")) << saved.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryStoredBytes,
    testing::Values(StoredBytesCase{"MarkedWithAStrayCodePageByte", true,
                                    "Caf\xE9 \xC5\x81\xC3\xB3"
                                    "d\xC5\xBA",
                                    QString::fromUtf8("Café Łódź")},
                    StoredBytesCase{"UnmarkedUtf8", false,
                                    "\xC5\x81\xC3\xB3"
                                    "d\xC5\xBA \xF0\x9F\x8E\xB5",
                                    QString::fromUtf8("Łódź 🎵")},
                    StoredBytesCase{"OldCodePage", false, "Caf\xE9 cr\xE8me \xAB\xBB\xFF",
                                    QString::fromUtf8("Café crème «»ÿ")},
                    StoredBytesCase{
                        "BrokenSequences", true, "\xC3 \xE2\x82 \xC0\x80 \xED\xA0\x80 \xF5",
                        QString::fromLatin1("\xC3 \xE2\x82 \xC0\x80 \xED\xA0\x80 \xF5")}),
    [](const testing::TestParamInfo<StoredBytesCase>& info) { return info.param.name; });

} // namespace
