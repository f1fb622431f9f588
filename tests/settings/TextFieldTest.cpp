/*
 * Tests cTextField, which cuts one field out of a source text by start and length, line number,
 * HTML table cell, prefix and suffix, and then applies a case rule. It also tests
 * cTextFieldModifier, which wraps a value in a prefix and a suffix. Each field is checked both on
 * a plain QString and on a cTextFieldSource built once from the same text, and the two must agree.
 * Fields also read their settings from, and write them to, a profile file under "<name>.<setting>"
 * keys, and braced hex codes in the raw prefix, suffix and blanking list are expanded to
 * characters.
 */
#include "IniFile.h"
#include "PrivateProfile.h"
#include "TestEnvironment.h"
#include "cTextField.h"
#include "cTextFieldModifier.h"
#include "cTextFieldSource.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Setting values for makeField; zero and empty strings are the unset states, as the NothingSet
// case shows.
struct FieldSettings {
    int start = 0;
    int length = 0;
    int lineNumber = 0;
    int cell = 0;
    int correctCase = 0;
    const char* prefix = "";
    const char* suffix = "";
};

// Builds a field through its setters only, so each case sets just the members it names; prefix and
// suffix go in raw, with their escapes unexpanded.
cTextField makeField(const FieldSettings& s) {
    cTextField field;
    field.SetStart(s.start);
    field.SetLength(s.length);
    field.SetLineNumber(s.lineNumber);
    field.SetHTMLCellNumber(s.cell);
    field.SetCorrectCase(s.correctCase);
    field.SetRawPrefix(s.prefix);
    field.SetRawSuffix(s.suffix);
    return field;
}

struct GetFieldCase {
    const char* name;
    FieldSettings settings;
    const char* source;
    const char* expected;
};

// The case's name stands for the case in test output.
void PrintTo(const GetFieldCase& c, std::ostream* out) {
    *out << c.name;
}

class GetField : public testing::TestWithParam<GetFieldCase> {};

// Every case runs twice: here on a QString, and in the next test on a cTextFieldSource.
TEST_P(GetField, CutsTheFieldOrGivesTheDefault) {
    const GetFieldCase& c = GetParam();
    cTextField field = makeField(c.settings);
    EXPECT_EQ(field.GetField(QString::fromUtf8(c.source), "<default>"),
              QString::fromUtf8(c.expected));
}

// A source that many fields share is converted once; each field still reads as on its own.
TEST_P(GetField, GivesTheSameFromASourceConvertedOnce) {
    // Calling twice on the same source checks that the first read leaves nothing behind that
    // changes the second.
    const GetFieldCase& c = GetParam();
    cTextField field = makeField(c.settings);
    cTextFieldSource source(QString::fromUtf8(c.source));
    EXPECT_EQ(field.GetField(source, "<default>"), QString::fromUtf8(c.expected));
    EXPECT_EQ(field.GetField(source, "<default>"), QString::fromUtf8(c.expected)) << "again";
}

// Start is 1-based: start 5 length 3 of "ABCDEFGHIJ" gives "EFG", and start 10 with no length runs
// to the end. Length or suffix alone gives the default. A line number keeps the rest of the text
// unless a suffix cuts it. Prefix and suffix match regardless of case, and the first match wins.
// Cell comes before line and start before prefix: start 4 of "a:b:c:d" is ":c:d", and the prefix
// then leaves "c:d". A cell loses its tags and entities; an empty result gives the default. Case
// rules 1, 2 and 3 give upper, lower and proper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetField,
    testing::Values(
        GetFieldCase{"EmptySource", {.start = 1}, "", "<default>"},
        GetFieldCase{"StartAndLength", {.start = 5, .length = 3}, "ABCDEFGHIJ", "EFG"},
        GetFieldCase{"StartAtLastCharacter", {.start = 10}, "ABCDEFGHIJ", "J"},
        GetFieldCase{"StartBeyondEnd", {.start = 11, .length = 3}, "ABCDEFGHIJ", "<default>"},
        GetFieldCase{"LengthAlone", {.length = 3}, "ABCDEFGHIJ", "<default>"},
        GetFieldCase{"SuffixAlone", {.suffix = "E"}, "ABCDEFGHIJ", "<default>"},
        GetFieldCase{"NothingSet", {}, "ABCDEFGHIJ", "<default>"},
        GetFieldCase{"LineKeepsTheRest", {.lineNumber = 2}, "A\r\nB\r\nC", "B\r\nC"},
        GetFieldCase{"LineWithCRSuffix", {.lineNumber = 2, .suffix = "{0D}"}, "A\r\nB\r\nC", "B"},
        GetFieldCase{"LineOne", {.lineNumber = 1, .suffix = "{0A}"}, "first\nsecond", "first"},
        GetFieldCase{"TooFewLines", {.lineNumber = 4}, "A\nB\nC", "<default>"},
        GetFieldCase{"NothingAfterLastLineFeed", {.lineNumber = 3}, "A\nB\n", "<default>"},
        GetFieldCase{"PrefixAndSuffixIgnoreCase",
                     {.prefix = "title=", .suffix = ";"},
                     "x TITLE=Song A; title=Other;",
                     "Song A"},
        GetFieldCase{"PrefixMissing", {.prefix = "<t>"}, "no tag here", "<default>"},
        GetFieldCase{"NothingAfterPrefix", {.prefix = "end"}, "the end", "<default>"},
        GetFieldCase{"SuffixMissing", {.prefix = "a", .suffix = "#"}, "abc", "<default>"},
        GetFieldCase{"SuffixFirst", {.prefix = "a", .suffix = "b"}, "abc", "<default>"},
        GetFieldCase{"StartThenPrefix", {.start = 4, .prefix = ":"}, "a:b:c:d", "c:d"},
        GetFieldCase{"LengthThenSuffix", {.start = 1, .length = 4, .suffix = "x"}, "abxdxf", "ab"},
        GetFieldCase{"SecondCell",
                     {.cell = 2},
                     "<table><tr><td>A</td><TD class=\"x\">B</TD></tr></table>",
                     "B"},
        GetFieldCase{"BoldCellLosesItsTags", {.cell = 1}, "<td><b>Loud</b></td>", "Loud"},
        GetFieldCase{"EntityConvertedInHTML", {.cell = 1}, "<td><i>R&amp;B</i></td>", "R&B"},
        GetFieldCase{"EntityKeptWithoutClosingTag", {.start = 1}, "R&amp;B", "R&amp;B"},
        GetFieldCase{"MissingCell", {.cell = 3}, "<td>A</td><td>B</td>", "<default>"},
        GetFieldCase{"EmptyCell", {.cell = 1}, "<td></td>", "<default>"},
        GetFieldCase{"UnclosedCell", {.cell = 1}, "<td>A", "<default>"},
        GetFieldCase{
            "CellThenLine", {.lineNumber = 2, .cell = 2}, "<td>x</td><td>one\ntwo</td>", "two"},
        GetFieldCase{"UpperCase", {.start = 1, .correctCase = 1}, "the BEST song", "THE BEST SONG"},
        GetFieldCase{"LowerCase", {.start = 1, .correctCase = 2}, "the BEST song", "the best song"},
        GetFieldCase{
            "ProperCase", {.start = 1, .correctCase = 3}, "the BEST song", "The Best Song"},
        GetFieldCase{"UnknownCaseRule", {.start = 1, .correctCase = 7}, "MiXeD", "MiXeD"}),
    [](const testing::TestParamInfo<GetFieldCase>& info) { return info.param.name; });

// GetField records the 1-based start and the position just past the field, so "cd" from start 3
// length 2 spans 3 to 5. An empty source resets both to 0 while returning the default.
TEST(TextField, KeepsTrackOfWhereTheLastFieldStoodAndResetsOnEveryCall) {
    cTextField field = makeField({.start = 3, .length = 2});
    EXPECT_EQ(field.GetField("abcdefg", ""), "cd");
    EXPECT_EQ(field.LastStartPosition(), 3);
    EXPECT_EQ(field.LastEndPosition(), 5);
    EXPECT_EQ(field.GetField("", "-"), "-");
    EXPECT_EQ(field.LastStartPosition(), 0);
    EXPECT_EQ(field.LastEndPosition(), 0);
}

// Here a length, a suffix, a line or a cell makes HasSettings true; a case rule alone or a start
// of -1 does not.
TEST(TextField, HasSettingsWhenAnyPositionSettingIsUsed) {
    EXPECT_FALSE(makeField({}).HasSettings());
    EXPECT_FALSE(makeField({.correctCase = 3}).HasSettings());
    EXPECT_FALSE(makeField({.start = -1}).HasSettings());
    EXPECT_TRUE(makeField({.length = 1}).HasSettings());
    EXPECT_TRUE(makeField({.suffix = ";"}).HasSettings());
    EXPECT_TRUE(makeField({.lineNumber = 1}).HasSettings());
    EXPECT_TRUE(makeField({.cell = 1}).HasSettings());
}

// RawPrefix keeps the text as it was set, while Prefix and Suffix give the expanded form; {zz}
// expands to nothing, so the suffix is just the carriage return.
TEST(TextField, EscapesInPrefixAndSuffixAreExpanded) {
    cTextField field;
    field.SetRawPrefix("{02}");
    field.SetRawSuffix("{0D}{zz}");
    EXPECT_EQ(field.RawPrefix(), "{02}");
    EXPECT_EQ(field.Prefix(), QString(QChar(2)));
    EXPECT_EQ(field.Suffix(), "\r");
    EXPECT_EQ(field.GetField(QString(QChar(2)) + "CART1\r", ""), "CART1");
}

// Each test of this fixture writes its field settings into one profile file in the test data
// folder.
class TextFieldFile : public testing::Test {
protected:
    QString file = TestEnvironment::dataRoot() + "/profile.ns3";
};

// The blanking list is comma-separated with escapes: {09} is a tab, the empty entry between the
// commas blanks nothing, and x{2C} is "x,". The example also shows that matching ignores case,
// since "X," becomes a blank while "c," stays.
TEST_F(TextFieldFile, ReplaceWithSpacesTurnsEachListedTextIntoABlank) {
    PrivateProfile::writeString("Item", "Title.Start", "1", file);
    PrivateProfile::writeString("Item", "Title.ReplaceWithSpaces", "{09},_,,x{2C}", file);
    cTextField field;
    field.ReadFromConfigFile(file, "Item", "Title");
    EXPECT_EQ(field.GetField("a\tb_c,dX,e", ""), "a b c,d e");
    cTextFieldSource source("a\tb_c,dX,e");
    EXPECT_EQ(field.GetField(source, ""), "a b c,d e");
}

// Blanking comes before the HTML step, on the stretch and on a source converted once alike.
TEST_F(TextFieldFile, TextsBlankedBeforeTheHtmlStepAndFieldsStartingInsideThem) {
    PrivateProfile::writeString("Item", "Title.Prefix", "T:", file);
    PrivateProfile::writeString("Item", "Title.ReplaceWithSpaces", "&nbsp;,_", file);
    cTextField title;
    title.ReadFromConfigFile(file, "Item", "Title");
    // "&nbsp;" is blanked before entities are converted. After that, "&amp;" becomes "&", the bold
    // tags drop out, and the second paragraph follows on a new line.
    const QString html = "<p>T:Big_Song&nbsp;&amp;<b>More</b></p><p>x</p>";
    cTextFieldSource source(html);
    EXPECT_EQ(title.GetField(html, ""), "Big Song &More\nx");
    EXPECT_EQ(title.GetField(source, ""), "Big Song &More\nx");
}

// Text for the profile keys of one case; an empty start, length or prefix is written as an empty
// value.
struct BlankedCase {
    const char* name;
    const char* start;
    const char* length;
    const char* prefix;
    const char* blanked;
    const char* source;
    const char* expected;
};

void PrintTo(const BlankedCase& c, std::ostream* out) {
    *out << c.name;
}

class BlankedInTheField : public TextFieldFile, public testing::WithParamInterface<BlankedCase> {};

// The field is cut first and blanked after: a listed text that crosses the field's edge is
// not blanked, on the stretch and on a source converted once alike.
TEST_P(BlankedInTheField, OnlyTextsWhollyInsideTheFieldAreBlanked) {
    const BlankedCase& c = GetParam();
    PrivateProfile::writeString("Item", "Title.Start", c.start, file);
    PrivateProfile::writeString("Item", "Title.Length", c.length, file);
    PrivateProfile::writeString("Item", "Title.Prefix", c.prefix, file);
    PrivateProfile::writeString("Item", "Title.ReplaceWithSpaces", c.blanked, file);
    cTextField field;
    field.ReadFromConfigFile(file, "Item", "Title");
    EXPECT_EQ(field.GetField(QString::fromUtf8(c.source), "<default>"), c.expected);
    cTextFieldSource source(QString::fromUtf8(c.source));
    EXPECT_EQ(field.GetField(source, "<default>"), c.expected);
}

// In "xxABCDyy", start 3 length 3 is "ABC", so "CD" crosses the end and stays. Start 3 length 4 is
// "ABCD", and "BC" inside it becomes one blank, giving "A D". In "aaaaa", start 2 length 3 is
// "aaa", whose first "aa" is blanked once, giving " a". In "ABCD", "B" becomes a blank, which then
// lets " C" match, so both end up as one blank. A ":A" that reaches back into the prefix "T:"
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlankedInTheField,
    testing::Values(BlankedCase{"AcrossTheEnd", "3", "3", "", "CD", "xxABCDyy", "ABC"},
                    BlankedCase{"AcrossTheStart", "4", "3", "", "AB", "xxABCDyy", "BCD"},
                    BlankedCase{"Inside", "3", "4", "", "BC", "xxABCDyy", "A D"},
                    BlankedCase{"RepeatedLetters", "2", "3", "", "aa", "aaaaa", " a"},
                    BlankedCase{"OneBlankMakingTheNext", "1", "4", "", "B,{20}C", "ABCD", "A D"},
                    BlankedCase{"AcrossThePrefixIntoHtml", "", "", "T:", ":A", "<b>T:AB</b>CD",
                                "ABCD"},
                    BlankedCase{"InsideHtml", "", "", "T:", "_", "<p>T:A_B</p><p>C</p>", "A B\nC"}),
    [](const testing::TestParamInfo<BlankedCase>& info) { return info.param.name; });

// Reading keeps a member when its key is missing, when a start or length value is not positive, or
// when the suffix value is empty. A prefix over 255 characters is cut to 255. An empty section
// name or file name reads nothing.
TEST_F(TextFieldFile, ReadingKeepsMembersForMissingOrNonPositiveValuesAndCutsLongTexts) {
    IniFile ini(file);
    ini.writeString("S", "F.Start", "-1");
    ini.writeString("S", "F.Length", "0");
    ini.writeString("S", "F.LineNumber", "4");
    ini.writeString("S", "F.Prefix", QString(300, 'p'));
    ini.writeString("S", "F.Suffix", "");
    ASSERT_TRUE(ini.save());

    cTextField field;
    field.SetStart(7);
    field.SetLength(2);
    field.SetRawSuffix("end");
    field.ReadFromConfigFile(file, "S", "F");
    EXPECT_EQ(field.Start(), 7);
    EXPECT_EQ(field.Length(), 2);
    EXPECT_EQ(field.LineNumber(), 4);
    EXPECT_EQ(field.RawPrefix(), QString(255, 'p'));
    EXPECT_EQ(field.RawSuffix(), "end");

    cTextField untouched;
    untouched.ReadFromConfigFile(file, "", "F");
    untouched.ReadFromConfigFile("", "S", "F");
    EXPECT_EQ(untouched.LineNumber(), 0);
}

// Set members are written as given, a start of -1 and the raw escaped prefix included; members
// left unset delete their keys, including keys stored before.
TEST_F(TextFieldFile, WritingStoresUsedMembersAndDeletesTheRest) {
    IniFile ini(file);
    ini.writeString("S", "F.HTMLCellNumber", "9");
    ini.writeString("S", "F.ReplaceWithSpaces", "old");
    ASSERT_TRUE(ini.save());

    cTextField field;
    field.SetStart(-1);
    field.SetLength(12);
    field.SetCorrectCase(3);
    field.SetRawPrefix("{02}T=");
    field.WriteToConfigFile(file, "S", "F");

    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("S", "F.Start"), "-1");
    EXPECT_EQ(ini.readString("S", "F.Length"), "12");
    EXPECT_EQ(ini.readString("S", "F.CorrectCase"), "3");
    EXPECT_EQ(ini.readString("S", "F.Prefix"), "{02}T=");
    EXPECT_FALSE(ini.hasKey("S", "F.LineNumber"));
    EXPECT_FALSE(ini.hasKey("S", "F.HTMLCellNumber"));
    EXPECT_FALSE(ini.hasKey("S", "F.ReplaceWithSpaces"));
    EXPECT_FALSE(ini.hasKey("S", "F.Suffix"));

    // Reading back gives the same length and the prefix expanded from its escape.
    cTextField copy;
    copy.ReadFromConfigFile(file, "S", "F");
    EXPECT_EQ(copy.Length(), 12);
    EXPECT_EQ(copy.Prefix(), QString(QChar(2)) + "T=");
}

// Before any settings are read, ProcessField returns the value unchanged. After reading, it puts
// the expanded prefix before the value and the suffix, cut to 255 characters, after it. An empty
// suffix deletes its key on writing.
TEST_F(TextFieldFile, ModifierPutsItsPrefixAndSuffixAroundAValue) {
    PrivateProfile::writeString("Out", "Title.Prefix", "[{41}", file);
    PrivateProfile::writeString("Out", "Title.Suffix", QString(300, 's'), file);
    cTextFieldModifier modifier;
    EXPECT_EQ(modifier.ProcessField("x"), "x");
    modifier.ReadFromConfigFile(file, "Out", "Title");
    EXPECT_EQ(modifier.RawPrefix(), "[{41}");
    EXPECT_EQ(modifier.ProcessField("x"), "[Ax" + QString(255, 's'));

    modifier.SetRawSuffix("");
    modifier.WriteToConfigFile(file, "Out", "Title");
    EXPECT_EQ(PrivateProfile::readString("Out", "Title.Prefix", "", file), "[{41}");
    EXPECT_EQ(PrivateProfile::readString("Out", "Title.Suffix", "<none>", file), "<none>");
}

} // namespace
