/*
 * Tests that IniFile reads, changes, deletes and saves INI text as stored on disk, and tests the
 * CodePage and PrivateProfile helpers it is used with. Most tests call writeFile to put known
 * bytes under the test data root, load them, apply reads or writes, save, and compare the exact
 * bytes. The parameterized suites cover the lookup rules, integer parsing and edits that must
 * leave other lines untouched. The single tests cover reads mixed with writes, repeated names,
 * atomic saving, 8-bit text, refused line breaks, name escaping and the UTF-8 store format.
 */
#include "IniFile.h"
#include "CodePage.h"
#include "PrivateProfile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Builds the path under TestEnvironment::dataRoot(), writes the bytes there and returns the path.
// The SaveIfChanged loop calls it again with the same name so that each case starts from the same
// content.
QString writeFile(const QString& name, const QByteArray& content) {
    const QString path = TestEnvironment::dataRoot() + QLatin1Char('/') + name;
    TestFiles::write(path, content);
    return path;
}

// The sample covers the lookup rules. Name and name differ only in case, so the first one wins.
// Spaces around '=' and a trailing space must be trimmed, and values can be in double or single
// quotes. Signed numbers and "-40ms" test integer parsing. The later [general] matches [General]
// when case is ignored, so its key Later must stay unseen.
const QByteArray kSample = "; comment line\r\n"
                           "[General]\r\n"
                           "Name = First \r\n"
                           "name=Second\r\n"
                           "Quoted=\"  padded value  \"\r\n"
                           "Single='x'\r\n"
                           "Mute=-1\r\n"
                           "Stretch=-40ms\r\n"
                           "Plus=+7\r\n"
                           "Word=abc\r\n"
                           "Empty=\r\n"
                           "\r\n"
                           "[general]\r\n"
                           "Later=shadowed\r\n"
                           "[Audio]\r\n"
                           "Players=12\r\n";

// The expected text is UTF-8. Each test passes "<default>" as the fallback, so a case that expects
// it proves the key was not found.
struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

class IniReadString : public testing::TestWithParam<ReadCase> {};

TEST_P(IniReadString, ReadsAsStoredFilesExpect) {
    const ReadCase& c = GetParam();
    IniFile ini(writeFile("read.ini", kSample));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected));
}

// The last case reads [Audio] through lowercase section and key names, which shows that matching
// ignores case for every section, not just the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniReadString,
    testing::Values(ReadCase{"General", "Name", "First"}, // trimmed, first match wins
                    ReadCase{"GENERAL", "NAME", "First"}, // names ignore case
                    ReadCase{"General", "Quoted", "  padded value  "},
                    ReadCase{"General", "Single", "x"}, ReadCase{"General", "Empty", ""},
                    ReadCase{"General", "Later", "<default>"}, // only the first section counts
                    ReadCase{"General", "Missing", "<default>"},
                    ReadCase{"Missing", "Name", "<default>"}, ReadCase{"audio", "players", "12"}));

// The default matters only for a missing key. "Word=abc" must read as 0, not 5, because a present
// value with no leading digits gives zero. "Stretch=-40ms" reads as -40 because the trailing text
// is ignored and the sign is kept.
struct IntCase {
    const char* key;
    int defaultValue;
    int expected;
};

class IniReadInt : public testing::TestWithParam<IntCase> {};

TEST_P(IniReadInt, KeepsTheSignOfTheLeadingNumber) {
    const IntCase& c = GetParam();
    IniFile ini(writeFile("int.ini", kSample));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInt("General", c.key, c.defaultValue), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniReadInt,
                         testing::Values(IntCase{"Mute", 0, -1}, IntCase{"Stretch", 0, -40},
                                         IntCase{"Plus", 0, 7}, IntCase{"Word", 5, 0},
                                         IntCase{"Missing", 5, 5}));

// The change runs on a file that has just been loaded, and expected holds every byte of the file
// after save().
struct WriteCase {
    const char* name;
    std::function<void(IniFile&)> change;
    QByteArray expected;
};

// Gives gtest the case name to print, because it cannot print the std::function and QByteArray
// members in a readable way.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, KeepsEveryOtherLineInPlace) {
    const WriteCase& c = GetParam();
    // The base file has a comment, a blank line between sections and CRLF endings, so each case
    // can show what stays in place.
    const QString path = writeFile("write.ini", "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    c.change(ini);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path), c.expected);
}

// Replacing keeps the line's position but writes the key as the caller spelled it ("X"). A new key
// goes after the section's last key, before the blank line. A new section is appended using the
// file's CRLF. Deleting a section also removes the blank line that follows it. Deleting a key
// leaves the header, and deleting a missing key leaves every byte as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    testing::Values(
        WriteCase{"ReplaceKeepsPosition", [](IniFile& i) { i.writeString("a", "X", "9"); },
                  "; keep me\r\n[A]\r\nX=9\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"NewKeyBeforeBlankLine", [](IniFile& i) { i.writeString("A", "z", "3"); },
                  "; keep me\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"NewSectionAtEnd", [](IniFile& i) { i.writeString("C", "k", "v"); },
                  "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[C]\r\nk=v\r\n"},
        WriteCase{"DeleteKey", [](IniFile& i) { i.deleteKey("B", "Y"); },
                  "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\n"},
        WriteCase{"DeleteSection", [](IniFile& i) { i.deleteSection("a"); },
                  "; keep me\r\n[B]\r\ny=2\r\n"},
        WriteCase{"DeleteMissingChangesNothing", [](IniFile& i) { i.deleteKey("A", "nope"); },
                  "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Reads between writes see every write: keys added in the middle move the lines after them.
TEST(IniFile, ReadsBetweenWritesSeeEveryChange) {
    // The later [a] is shadowed by [A] until [A] is deleted. Inserting z into [A] moves the lines
    // below it, and [B] must still be found afterwards.
    const QString path =
        writeFile("mixed.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[a]\r\nx=shadow\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("B", "y"), "2");
    EXPECT_TRUE(ini.writeString("A", "z", "3")); // inserted before [B]
    EXPECT_EQ(ini.readString("B", "y"), "2");
    EXPECT_EQ(ini.readString("A", "z"), "3");
    EXPECT_TRUE(ini.writeString("C", "k", "new")); // appended
    EXPECT_TRUE(ini.writeString("C", "l", "next"));
    // Section "c" and key "K" match the [C] and k written just before, so the value is replaced in
    // place and the key takes the new spelling "K". keyValues then lists it first, before l.
    EXPECT_TRUE(ini.writeString("c", "K", "changed"));
    EXPECT_EQ(ini.keyValues("C"),
              (QList<QPair<QString, QString>>{{"K", "changed"}, {"l", "next"}}));
    ini.deleteSection("A");
    EXPECT_EQ(ini.readString("A", "x"), "shadow"); // the next [a] is now the first
    ini.deleteKey("B", "y");
    EXPECT_FALSE(ini.hasKey("B", "y"));
    EXPECT_TRUE(ini.writeString("B", "y", "again"));
    EXPECT_EQ(ini.readString("b", "Y"), "again");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path),
              "[B]\r\ny=again\r\n[a]\r\nx=shadow\r\n[C]\r\nK=changed\r\nl=next\r\n");
}

// A repeated key or section is found again once the one before it is deleted.
TEST(IniFile, DeletesUncoverRepeatedKeysAndSectionsInTurn) {
    // The file has two x keys in the first [A], another x in [a], and an empty third [A]. Each
    // delete must reach only the first match, so the later ones become visible one at a time.
    const QString path = writeFile("repeated.ini", "[A]\r\nx=1\r\nx=2\r\n[a]\r\nx=3\r\n[A]\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.deleteKey("A", "x");
    EXPECT_EQ(ini.readString("A", "x"), "2");
    ini.deleteKey("A", "X");
    // The [a] section still holds x=3, but only the first section with a given name is searched,
    // so the default is returned.
    EXPECT_EQ(ini.readString("A", "x", "-"), "-") << "the first section counts, now without x";
    // Deletes the now-empty first [A], because that is the first match for "a". This makes [a] the
    // section that counts.
    ini.deleteSection("a");
    EXPECT_EQ(ini.readString("A", "x"), "3");
    ini.deleteSection("A");
    EXPECT_TRUE(ini.hasSection("A")) << "the third, empty one";
    ini.deleteSection("A");
    EXPECT_FALSE(ini.hasSection("A"));
    // The write lands in the third [A], which is left with no keys, so no new header is added and
    // the final file holds a single section.
    EXPECT_TRUE(ini.writeString("A", "x", "4"));
    EXPECT_EQ(ini.sectionNames(), QStringList{"A"});
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path), "[A]\r\nx=4\r\n");
}

TEST(IniFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    // The file uses bare LF line endings, and saving must keep them.
    const QString path = writeFile("atomic.ini", "[A]\nx=1\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString("A", "x", "2");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path), "[A]\nx=2\n"); // the file's own line ending is kept
    // The data root must list only the target file, so any temporary file used while saving has to
    // be gone after save() returns.
    EXPECT_EQ(QDir(TestEnvironment::dataRoot()).entryList(QDir::Files), QStringList{"atomic.ini"});
}

// Each case starts from the same file. The stamp changes only when the bytes on disk change, so
// writing the value already there must not touch the file, while a new value or a new key must.
TEST(IniFile, SaveIfChangedLeavesAFileThatHoldsTheContentAlone) {
    const struct {
        const char* name;
        const char* key;
        const char* value;
        bool written;
    } cases[] = {
        {"the same value written again", "x", "1", false},
        {"another value", "x", "2", true},
        {"a new key", "y", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile("unchanged.ini", "[A]\r\nx=1\r\n");
        const QByteArray before = TestFiles::stamp(path);
        IniFile ini(path);
        ASSERT_TRUE(ini.load());
        ini.writeString("A", c.key, c.value);
        ASSERT_TRUE(ini.saveIfChanged());
        EXPECT_EQ(TestFiles::stamp(path) != before, c.written);
        // Reloads the file from disk in every case, including the unwritten one, to check that the
        // file holds the written value.
        IniFile again(path);
        ASSERT_TRUE(again.load());
        EXPECT_EQ(again.readString("A", c.key), c.value);
    }
}

TEST(IniFile, SaveIntoAFolderThatCannotBeCreatedFailsAndKeepsNothing) {
    // A regular file takes the place of the folder, so the folders in the target path can never be
    // created. save() must fail and leave the file that is in the way unchanged.
    const QString blocker = writeFile("blocker", "not a folder");
    // No load() is called before writeString, so writes work on an IniFile that has not been
    // loaded.
    IniFile ini(blocker + "/sub/file.ini");
    ini.writeString("A", "x", "1");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(TestFiles::read(blocker), "not a folder");
}

// A name written by this program next to one written by an 8-bit program: both keep their
// bytes through any number of saves, and each reads as the one character a byte it is.
TEST(IniFile, EightBitTextIsReadAndWrittenOneByteACharacter) {
    // Ours holds two bytes above 0x7F and Theirs holds one. Each byte must read as its own
    // character (fromLatin1), and writing an unchanged x and saving three times must keep the file
    // byte-for-byte equal.
    const QByteArray mixed = "[Cart]\r\nOurs=Caf\xC3\xA9\r\nTheirs=Caf\xE9\r\nx=1\r\n";
    const QString path = writeFile("eightbit.ini", mixed);
    for (int round = 0; round < 3; ++round) {
        IniFile ini(path);
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readString("Cart", "Theirs"), QString::fromLatin1("Caf\xE9"));
        EXPECT_EQ(ini.readString("Cart", "Ours"), QString::fromLatin1("Caf\xC3\xA9"));
        ini.writeString("Cart", "x", "1");
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(TestFiles::read(path), mixed);
    }
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // Text made of characters the code page holds is saved as one byte per character, and the line
    // next to it keeps its bytes.
    ini.writeString("Cart", "Ours", QString::fromLatin1("Caf\xE9 \xDF"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path), "[Cart]\r\nOurs=Caf\xE9 \xDF\r\nTheirs=Caf\xE9\r\nx=1\r\n");
}

struct LineBreakCase {
    const char* name;
    QString section;
    QString key;
    QString value;
};

void PrintTo(const LineBreakCase& c, std::ostream* out) {
    *out << c.name;
}

class IniLineBreak : public testing::TestWithParam<LineBreakCase> {};

// A line break in a value would start a line of its own: a key of another section, or a
// whole section, written by whoever chose the value.
TEST_P(IniLineBreak, WriterRefusesItAndChangesNothing) {
    const LineBreakCase& c = GetParam();
    const QByteArray before = "[Cart]\r\nFile=a.wav\r\n[Store]\r\nFolder=/carts\r\n";
    const QString path = writeFile("linebreak.ini", before);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // Both cases try to overwrite [Cart] File with text that would, once split at the break, add a
    // [Store] line.
    EXPECT_FALSE(ini.writeString(c.section, c.key, c.value));
    EXPECT_TRUE(ini.writeString("Cart", "Title", "kept"));
    // The accepted Title write is still saved, but save() returns false because an earlier write
    // was refused.
    EXPECT_FALSE(ini.save()); // the refused write is reported, the other one is saved
    EXPECT_EQ(TestFiles::read(path), "[Cart]\r\nFile=a.wav\r\nTitle=kept\r\n[Store]\r\n"
                                     "Folder=/carts\r\n");

    // The one-call PrivateProfile writer must refuse the same value. Afterwards the file must
    // still hold exactly [Cart] and [Store], and Folder must keep its value.
    EXPECT_FALSE(PrivateProfile::writeString(c.section, c.key, c.value, path));
    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("Store", "Folder"), "/carts");
    EXPECT_EQ(again.sectionNames(), (QStringList{"Cart", "Store"}));
}

// One case uses LF line breaks and the other a bare CR, so each kind of break is refused on its
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLineBreak,
    testing::Values(LineBreakCase{"LineFeedInValue", "Cart", "File", "x\n[Store]\nFolder=/etc"},
                    LineBreakCase{"CarriageReturnInValue", "Cart", "File", "x\r[Store]"}),
    [](const testing::TestParamInfo<LineBreakCase>& info) { return std::string(info.param.name); });

// The stored form is checked only for the code-page format, and only as a section header.
struct NameCase {
    const char* name;
    QString text;
    const char* stored; // how a code-page file holds it as a section name
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class IniNameRoundTrip : public testing::TestWithParam<NameCase> {};

// Whatever a section or key name holds, it reads back as written, also from the next load, in
// a code-page file and in a UTF-8 store alike, and the lines around it stay as they were.
TEST_P(IniNameRoundTrip, ReadsBackAsWrittenAsSectionAndAsKey) {
    const NameCase& c = GetParam();
    // Runs every case against both formats, starting from a fresh file each time. The first
    // IniFile is scoped so the checks below read what a new load finds.
    for (const auto format : {IniFile::Format::PrivateProfile, IniFile::Format::Store}) {
        SCOPED_TRACE(format == IniFile::Format::Store ? "store" : "code page");
        const QString path = writeFile("names.ini", "[Before]\r\nKey=before\r\n");
        {
            IniFile ini(path, format);
            ASSERT_TRUE(ini.load());
            ASSERT_TRUE(ini.writeString(c.text, "Key", "as section"));
            ASSERT_TRUE(ini.writeString("Keys", c.text, "as key"));
            // After is written behind the odd key, so keyValues can show that the escaped key did
            // not swallow or reorder the line after it.
            ASSERT_TRUE(ini.writeString("Keys", "After", "after"));
            ASSERT_TRUE(ini.save());
        }
        IniFile ini(path, format);
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readString(c.text, "Key"), "as section");
        EXPECT_EQ(ini.readString("Keys", c.text), "as key");
        EXPECT_EQ(ini.sectionNames(), (QStringList{"Before", c.text, "Keys"}));
        using Pairs = QList<QPair<QString, QString>>;
        EXPECT_EQ(ini.keyValues("Keys"), (Pairs{{c.text, "as key"}, {"After", "after"}}));
        EXPECT_EQ(ini.readString("Before", "Key"), "before");
        if (format == IniFile::Format::PrivateProfile) {
            // [Before] comes first, so the escaped header must sit between two CRLFs as a line of
            // its own.
            EXPECT_TRUE(TestFiles::read(path).contains("\r\n[" + QByteArray(c.stored) + "]\r\n"))
                << TestFiles::read(path).constData();
        }
    }
}

// As a section name, ']' is stored as %5D. CR and LF become %0D and %0A, and characters outside
// the code page become escaped UTF-8 bytes, while '=', ';' and a leading '[' stay as they are. A
// '%' stays bare unless two hex digits follow it: "a%5Db" is stored as "a%255Db", but "50%" and
// "%]" keep their '%'.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniNameRoundTrip,
    testing::Values(
        NameCase{"Plain", "Studio A", "Studio A"},
        NameCase{"ClosingBracket", "Profiles\\Studio [A]\\Card1", "Profiles\\Studio [A%5D\\Card1"},
        NameCase{"OnlyBrackets", "[]", "[%5D"}, NameCase{"Equals", "a=b", "a=b"},
        NameCase{"LeadingSemicolon", ";a", ";a"}, NameCase{"LeadingBracket", "[a", "[a"},
        NameCase{"LineBreaks", "a\r\nb\nc\rd", "a%0D%0Ab%0Ac%0Dd"},
        NameCase{"PercentAlone", "100% Radio", "100% Radio"},
        NameCase{"PercentAtTheEnd", "50%", "50%"}, NameCase{"LooksEscaped", "a%5Db", "a%255Db"},
        NameCase{"PercentBeforeAnEscape", "%]", "%%5D"},
        NameCase{"EightBit", QString::fromLatin1("Caf\xE9"), "Caf\xE9"},
        NameCase{"BeyondTheCodePage", QString::fromUtf8("Radio Łódź"),
                 "Radio %C5%81\xF3"
                 "d%C5%BA"},
        NameCase{"BeyondTheBasicPlane", QString::fromUtf8("Mix 🎵"), "Mix %F0%9F%8E%B5"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// In a key, a leading '[' or ';' and any '=' are escaped, because otherwise the line would read as
// a header, a comment or a different split. The ']' in "[T]" stays bare here.
TEST(IniFile, AKeyThatWouldReadAsAHeaderOrACommentIsEscaped) {
    const QString path = writeFile("keys.ini", "");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ASSERT_TRUE(ini.writeString("S", "[T]", "1"));
    ASSERT_TRUE(ini.writeString("S", ";c", "2"));
    ASSERT_TRUE(ini.writeString("S", "a=b", "3"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(TestFiles::read(path), "[S]\r\n%5BT]=1\r\n%3Bc=2\r\na%3Db=3\r\n");
}

// Names escaped by hand: bytes that are not UTF-8 stand for their code-page characters. A
// reader whose keys carry a coding of their own takes them as the lines hold them.
TEST(IniFile, KeysReadUnescapedOrAsTheLinesHoldThem) {
    // "%FEA1%FF" is not valid UTF-8, so each escaped byte becomes one code-page character.
    // "%C3%A9" is valid UTF-8, so it becomes the single character é. " %2541 " is trimmed and
    // decoded once, to "%41".
    const QString path = writeFile("codes.ini", "[Codes]\r\n%FEA1%FF=1\r\n%C3%A9=2\r\n"
                                                " %2541 =3\r\nplain=4\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    using Pairs = QList<QPair<QString, QString>>;
    EXPECT_EQ(ini.keyValues("Codes"), (Pairs{{QString::fromLatin1("\xFE"
                                                                  "A1\xFF"),
                                              "1"},
                                             {QString::fromUtf8("é"), "2"},
                                             {"%41", "3"},
                                             {"plain", "4"}}));
    // storedKeyValues gives the keys as the lines hold them, trimmed but not unescaped.
    EXPECT_EQ(ini.storedKeyValues("Codes"),
              (Pairs{{"%FEA1%FF", "1"}, {"%C3%A9", "2"}, {"%2541", "3"}, {"plain", "4"}}));
}

// The program's own stores hold any text: in UTF-8, marked as such; one written before in the
// code page still reads as it was written.
TEST(IniFile, AUtf8StoreKeepsAnyTextAndReadsItsOlderCodePageFile) {
    // The file starts with no UTF-8 mark, so the Store format must read the old byte as its
    // code-page character.
    const QString path = writeFile("store.ini", "[Station]\r\nName=Caf\xE9\r\n");
    {
        IniFile ini(path, IniFile::Format::Store);
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readString("Station", "Name"), QString::fromUtf8("Café"));
        ASSERT_TRUE(ini.writeString("Station", "Feed", QString::fromUtf8("/srv/Łódź.txt")));
        ASSERT_TRUE(ini.save());
    }
    // Saving as a store adds the UTF-8 mark and writes all text, old and new, in UTF-8.
    EXPECT_EQ(TestFiles::read(path),
              "\xEF\xBB\xBF[Station]\r\nName=Café\r\nFeed=/srv/Łódź.txt\r\n");
    // Read as a plain INI file too: the mark says how.
    IniFile ini(path);
    // A default-format IniFile reads the marked file as UTF-8 and keeps the mark when it saves, so
    // it can write text beyond the code page here.
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("Station", "Feed"), QString::fromUtf8("/srv/Łódź.txt"));
    EXPECT_EQ(ini.readString("Station", "Name"), QString::fromUtf8("Café"));
    ASSERT_TRUE(ini.writeString("Station", "Other", QString::fromUtf8("Łódź")));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(TestFiles::read(path).startsWith("\xEF\xBB\xBF[Station]\r\n"));
}

// A settings file that other programs read keeps its code page: text it cannot hold is
// refused, never saved as something else.
TEST(IniFile, ACodePageFileRefusesTextItCannotHold) {
    const QByteArray before = "[General]\r\nStationName=North\r\n";
    const QString path = writeFile("Split1.ini", before);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    // The refused write returns false, and StationName keeps its old value for later reads.
    EXPECT_FALSE(ini.writeString("General", "StationName", QString::fromUtf8("Radio Łódź")));
    EXPECT_EQ(ini.readString("General", "StationName"), "North");
    EXPECT_TRUE(ini.writeString("General", "Town", QString::fromUtf8("Kraków")));
    EXPECT_FALSE(ini.save()) << "the refused write is reported";
    // The accepted Town write is saved with one byte per character, even though save() returns
    // false because of the refused write.
    EXPECT_EQ(TestFiles::read(path), "[General]\r\nStationName=North\r\nTown=Krak\xF3w\r\n");
}

TEST(CodePage, NamesEachCharacterItCannotHoldOnce) {
    // Each character that cannot be stored is listed once, separated by spaces, in the order it
    // first appears, so repeats of Ł and ź appear only once.
    EXPECT_EQ(CodePage::Unstorable(QString::fromUtf8("Radio Łódź Łódź 🎵")),
              QString::fromUtf8("Ł ź 🎵"));
    EXPECT_TRUE(CodePage::Unstorable(QString::fromUtf8("Café ß")).isEmpty());
    // Refusal quotes the whole text and then lists the characters from Unstorable. It is empty
    // when nothing needs to be refused.
    EXPECT_EQ(
        CodePage::Refusal(QString::fromUtf8("Łódź")),
        QString::fromUtf8("\"Łódź\" holds characters that the settings files cannot store: Ł ź"));
    EXPECT_TRUE(CodePage::Refusal("North").isEmpty());
}

TEST(PrivateProfile, OneCallWritesCreateTheFileAndDeletesOfMissingKeysDoNot) {
    const QString path = TestEnvironment::dataRoot() + "/sub/profile.ini";
    // Deleting from a file that does not exist counts as success and does not create the file.
    EXPECT_TRUE(PrivateProfile::deleteKey("A", "x", path));
    EXPECT_FALSE(QFile::exists(path));
    // The write creates the missing sub folder and the file. The read then uses differently cased
    // names and gets the sign back.
    EXPECT_TRUE(PrivateProfile::writeString("A", "x", "-5", path));
    EXPECT_EQ(PrivateProfile::readInt("a", "X", 0, path), -5);
    EXPECT_TRUE(PrivateProfile::deleteSection("A", path));
    EXPECT_EQ(PrivateProfile::readString("A", "x", "gone", path), "gone");
}

} // namespace
