/*
 * Checks the static utility helpers against fixed inputs and expected outputs. Time formatting and
 * parsing run as parameter tables through SecondsToText and TextToSeconds. Single tests cover word
 * splitting, field escaping, attribute text, key filtering, GUIDs, date arithmetic, file paths and
 * INI reading, with files written under TestEnvironment::dataRoot().
 */
#include "IDateTimeUtility.h"
#include "IFileUtility.h"
#include "IGeneralUtility.h"
#include "IRegistryUtility.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One row of the formatting table: seconds, a format code and the text that must come out.
struct SecondsCase {
    double seconds;
    int format;
    const char* expected;
};

class SecondsToText : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsToText, WritesEachFormat) {
    const SecondsCase& c = GetParam();
    EXPECT_EQ(IDateTimeUtility::SecondsToText(c.seconds, c.format), c.expected);
}

// Traced from the rows: 3600.4 and 3600.5 in format 2 give 01:00:00 and 01:00:01, so whole seconds
// round half up. In format 4, 90000 and 86400 give 01:00:00 and 00:00:00, so that format wraps at
// 86400. In format 2 the hours go past 99, as 360000 gives 100:00:00. In format 23, 59.96 carries
// into the minute as 1:00.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondsToText,
    testing::Values(SecondsCase{3600.5, 1, "01:00:00.50"}, SecondsCase{3600.4, 2, "01:00:00"},
                    SecondsCase{3600.5, 2, "01:00:01"}, SecondsCase{95, 3, "01:35"},
                    SecondsCase{90000, 4, "01:00:00"}, SecondsCase{49500, 14, "13:45"},
                    SecondsCase{3725.25, 22, "1:02:05.3"}, SecondsCase{65.04, 23, "1:05.0"},
                    SecondsCase{30, 202, "0:30"}, SecondsCase{3725, 202, "1:02:05"},
                    SecondsCase{-5, 202, "-0:05"}, SecondsCase{-1, 2, "-00:00:01"},
                    SecondsCase{360000, 2, "100:00:00"}, SecondsCase{5999.6, 3, "100:00"},
                    SecondsCase{59.96, 23, "1:00.0"}, SecondsCase{86400, 4, "00:00:00"}));

struct TextToSecondsCase {
    const char* text;
    int format;
    double expected;
};

class TextToSeconds : public testing::TestWithParam<TextToSecondsCase> {};

TEST_P(TextToSeconds, ReadsColonSeparatedTimes) {
    const TextToSecondsCase& c = GetParam();
    EXPECT_DOUBLE_EQ(IGeneralUtility::TextToSeconds(c.text, c.format), c.expected);
}

// '12:30' in format 2 reads as hours and minutes (45000) and '02:05' in format 3 as minutes and
// seconds (125). Text that is not a time gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextToSeconds,
                         testing::Values(TextToSecondsCase{"01:00:00.50", 1, 3600.5},
                                         TextToSecondsCase{"12:30:15", 2, 45015},
                                         TextToSecondsCase{"12:30", 2, 45000},
                                         TextToSecondsCase{"02:05", 3, 125},
                                         TextToSecondsCase{"junk", 2, 0}));

TEST(GeneralUtility, NextWordGivesTheWordAndWhereTheDelimiterStands) {
    int at = -1;
    // Positions are 1-based. at receives the delimiter's position after the word, 4 for 'LOG', or
    // 0 when the word runs to the end.
    EXPECT_EQ(IGeneralUtility::NextWord("LOG GO now", 1, " ", at), "LOG");
    EXPECT_EQ(at, 4);
    EXPECT_EQ(IGeneralUtility::NextWord("LOG GO now", 5, " ", at), "GO");
    EXPECT_EQ(at, 7);
    EXPECT_EQ(IGeneralUtility::NextWord("LOG GO now", 8, " ", at), "now");
    EXPECT_EQ(at, 0);
    // With the final argument false, the lowercase delimiter does not split at the uppercase X, so
    // the whole text comes back.
    EXPECT_EQ(IGeneralUtility::NextWord("aXb", 1, "x", at, false), "aXb");
    EXPECT_EQ(IGeneralUtility::FirstWord("SET LOG"), "SET");
}

TEST(GeneralUtility, EncodedFieldsHoldNoSeparatorsAndDecodeBack) {
    const QString original = "9600,n,8,1|50% \r\n";
    const QString encoded = IGeneralUtility::EncodeField(original);
    // The encoded text holds no comma, bar or carriage return, and decoding restores the original
    // exactly.
    EXPECT_FALSE(encoded.contains(',') || encoded.contains('|') || encoded.contains('\r'));
    EXPECT_EQ(IGeneralUtility::DecodeField(encoded), original);
    EXPECT_EQ(IGeneralUtility::DecodeField("100%"), "100%"); // an incomplete escape stays
}

TEST(GeneralUtility, AttributesQuoteValuesWithBlanks) {
    QString text = IGeneralUtility::AddAttribute("", "Group", "12");
    text = IGeneralUtility::AddAttribute(text, "Description", "Morning ads");
    EXPECT_EQ(text, "Group=12 Description=\"Morning ads\"");
}

TEST(GeneralUtility, NumericKeyFilterKeepsDigitsAndEditingKeys) {
    // In mode 1, digits, the minus sign and backspace (8) pass through; other characters become 0.
    EXPECT_EQ(IGeneralUtility::FilterKeyPress('7', 1), '7');
    EXPECT_EQ(IGeneralUtility::FilterKeyPress('-', 1), '-');
    EXPECT_EQ(IGeneralUtility::FilterKeyPress('a', 1), 0);
    EXPECT_EQ(IGeneralUtility::FilterKeyPress(8, 1), 8);
}

TEST(GeneralUtility, GuidsAreNewEachTime) {
    const QString a = IGeneralUtility::NewGUID();
    // 38 characters is a 36-character GUID inside braces.
    EXPECT_EQ(a.size(), 38);
    EXPECT_TRUE(a.startsWith('{'));
    EXPECT_NE(a, IGeneralUtility::NewGUID());
}

TEST(DateTimeUtility, AddsAndComparesMoments) {
    const SDDateTime late = SDDateTime::fromDate(QDate(2026, 1, 1), 86390);
    // 86390 seconds plus 20 is 86410, which passes midnight to 2 January at 10 seconds.
    const SDDateTime next = IDateTimeUtility::AddSeconds(late, 20);
    EXPECT_EQ(next.date(), QDate(2026, 1, 2));
    EXPECT_FLOAT_EQ(next.Seconds, 10);
    EXPECT_TRUE(IDateTimeUtility::SDEqual(late, IDateTimeUtility::DayTimeToSD(late.Day, 86390.0f)));
    SDDateTime parsed;
    // 30 February is rejected even though the text is well formed.
    EXPECT_FALSE(IDateTimeUtility::ParseISODateTime("2026-02-30T10:00:00", parsed));
    EXPECT_FALSE(IDateTimeUtility::ParseISODateTime("garbage", parsed));
}

TEST(FileUtility, AnswersForMissingAndPresentFiles) {
    // A missing file gives a negative length rather than 0.
    EXPECT_LT(IFileUtility::FileLength(TestEnvironment::dataRoot() + "/none"), 0);
    EXPECT_TRUE(IFileUtility::CreateFolder(TestEnvironment::dataRoot() + "/a/b/c"));
    EXPECT_EQ(IFileUtility::GetFolderPart("/x/y/file.wav"), "/x/y");
    // The dot in the folder name is not taken for an extension.
    EXPECT_EQ(IFileUtility::GetExtension("/x.y/file.wav"), "wav");
    EXPECT_EQ(IFileUtility::GetExtension("/x.y/file"), "");
    // The trailing slash is ignored when stepping up to the parent folder.
    EXPECT_EQ(IFileUtility::ParentFolder("/x/y/"), "/x");
}

TEST(RegistryUtility, ReadsIniSectionsInOrder) {
    const QString file = TestEnvironment::dataRoot() + "/p.ns3";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[Commands]\nA=1\nB=\"two\"\n");
    out.close();
    // The section name matches regardless of case, pairs come in file order, and surrounding
    // quotes are dropped from values.
    const auto pairs = IRegistryUtility::ReadIniSection("commands", file);
    ASSERT_EQ(pairs.size(), 2);
    EXPECT_EQ(pairs[1], qMakePair(QString("B"), QString("two")));
    EXPECT_EQ(IRegistryUtility::ReadIniText("Commands", "A", "", file), "1");
}

} // namespace
