/*
 * Checks the AdvertLog_FN functions that read, normalise and write fixed-column advert log lines.
 * Test lines are built with place in the current layout and in three older ones (C, bar and
 * short), or with MakeAdLogLine as the writer makes them. A parameterised table runs every field
 * reader over each line. The other tests cover normalising older layouts into the current columns,
 * rounding and clamping lengths, refusing over-long carts, the notes column and its percent
 * encoding, and the leading-number parser Value.
 */
#include "AdvertLog_FN.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace AdvertLog_FN;

namespace {

// Builds a line from (column, text) pieces, blanks elsewhere; columns count from 1.
QString place(std::initializer_list<std::pair<int, QString>> pieces) {
    QString line;
    // Pieces may come in any order and may overlap; a later piece overwrites the columns of an
    // earlier one.
    for (const auto& [columnNumber, text] : pieces) {
        // end is the 0-based index just past the piece: {9, "|"} gives end 9, so the line is
        // padded to 9 blanks and the bar lands at index 8, column 9.
        const int end = columnNumber - 1 + static_cast<int>(text.size());
        if (line.size() < end)
            line = line.leftJustified(end);
        line.replace(columnNumber - 1, text.size(), text);
    }
    return line;
}

// Current layout: time 1-8, chain 10-13, cart right-aligned in 15-22, title 24-53, length
// right-aligned in 55-58, reference from 60, each field closed by a bar; 06:00:00 reads as 21600
// seconds.
const QString kCurrent = place({{1, "06:00:00"},
                                {9, "|"},
                                {14, "|"},
                                {19, "1234"},
                                {23, "|"},
                                {24, "Fresh Bread"},
                                {54, "|"},
                                {57, "30"},
                                {59, "|"},
                                {60, "SCH-REF 42"}});

// C layout: C, HHMM, ":" in column 6, cart 9-12, title 13-38, MM:SS length 39-43, ref 48-79.
const QString kCLayout =
    place({{1, "C0615:"}, {9, "5678"}, {13, "Old Style Title"}, {39, " 1:30"}, {48, "OLDREF"}});

// Bar layout: "|" in column 5, time 6-13, cart 15-19, chain 21-24, title 26-67, length 70-73.
const QString kBarLayout = place({{5, "|"},
                                  {6, "07:45:10"},
                                  {15, "00777"},
                                  {21, "ab"},
                                  {26, "A bar layout title that runs past thirty characters"},
                                  {70, "  45"}});

// Short layout: HH:MM, "|", chain 7-10, "|", cart 12-15, "|", title 17-46, "|", length 48-50.
const QString kShort = place({{1, "06:15"},
                              {6, "|"},
                              {7, "NORT"},
                              {11, "|"},
                              {12, "4321"},
                              {16, "|"},
                              {17, "Short One"},
                              {47, "|"},
                              {48, " 20"},
                              {51, "|"},
                              {52, "SREF"}});

// One row of the reader table: a line, the offset handed to the cart reader, and what each reader
// should return for that line.
struct ReaderCase {
    const char* name;
    QString line;
    int hdOffset;
    float time;
    float length;
    QString cart;
    QString title;
    QString chainCode;
    QString schedulerRef;
    QString notes;
};

class ReaderTable : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTable, EveryFieldReadsAsExpected) {
    const ReaderCase& c = GetParam();
    EXPECT_FLOAT_EQ(GetAdLogLineTime(c.line), c.time);
    EXPECT_FLOAT_EQ(GetAdLogLineLength(c.line), c.length);
    EXPECT_EQ(GetAdLogLineCart(c.line, c.hdOffset), c.cart);
    EXPECT_EQ(GetAdLogLineTitle(c.line), c.title);
    EXPECT_EQ(GetAdLogLineChainCode(c.line), c.chainCode);
    EXPECT_EQ(GetAdLogLineSchedulerRef(c.line), c.schedulerRef);
    EXPECT_EQ(GetAdLogLineNotes(c.line), c.notes);
}

// The cart field holds the non-numeric TSTRETCH with a blank title; the length reads 120 from
// columns 55-58.
const QString kTStretch = place({{1, "06:00:00"}, {9, "|AB  |TSTRETCH|"}, {54, "| 120|"}});
// A 60-character title, which the reader should cut to the 30 columns of its field without
// shifting the later fields.
const QString kLongTitle =
    MakeAdLogLine("10:00:00", "XY", "99", QString(60, 'T'), "REF", 15.0f).value();
// Notes with a percent sign, a plus and a newline, which must be encoded on writing to come back
// whole; the lower-case chain reads back upper-case.
const QString kWithNotes =
    MakeAdLogLine("10:00:00", "xy", "99", "Noted", "REF", 15.0f, false, "100% off + more\nline")
        .value();
// The escape is not hex, so the reader returns the notes undecoded, with the plus still a plus.
const QString kBadNotes = place({{1, "10:00:00|"}, {60, "R"}, {100, "|100%G1+off"}});
const QString kDanglingPercent = place({{1, "10:00:00|"}, {100, "|50%"}});
const QString kNotesOnlyBlanks = place({{1, "10:00:00|"}, {100, "|   "}});
// Tabs at field ends belong to the field: only blanks are removed.
const QString kTabs = place({{1, "06:00:00|"},
                             {10, "\tab "},
                             {14, "|"},
                             {19, "\t12 "},
                             {23, "|"},
                             {24, " \tTabbed\t "},
                             {54, "|"},
                             {100, "|\tnote\t"}});
// ß, ÿ and µ have no single 8-bit upper case, so they stay as they are; only é becomes É.
const QString kEightBitChain =
    place({{1, "06:00:00|"}, {10, "\u00df\u00ff\u00b5\u00e9"}, {14, "|"}});
// 9e99 plus an offset of 1 lies beyond qint64, so the cart reads as the largest 64-bit value;
// -1e30 likewise gives the smallest.
const QString kHugeCart = place({{1, "06:00:00|"}, {14, "|"}, {19, "9e99"}, {23, "|"}});
const QString kHugeNegativeCart = place({{1, "06:00:00|"}, {14, "|"}, {15, "-1e30"}, {23, "|"}});
// 1.5e-3 plus the offset 100 gives 100.0015, written without an exponent.
const QString kFractionCart = place({{1, "06:00:00|"}, {14, "|"}, {17, "1.5e-3"}, {23, "|"}});

// Each case is named by its name field. CLayout's C0615 gives 6*3600+15*60 = 22500 and " 1:30"
// gives 90. BarLayout's 07:45:10 gives 27910, its title is cut to 30 and its chain upper-cased.
// The offset adds to numeric carts: 1234+100 = 1334 and 00500-100 = 400, losing the leading zeros
// that offset 0 keeps. An empty line reads time and length as -1, a blank one as 0.
INSTANTIATE_TEST_SUITE_P(
    AdvertLog, ReaderTable,
    testing::Values(
        ReaderCase{"Current", kCurrent, 0, 21600, 30, "1234", "Fresh Bread", "", "SCH-REF 42", ""},
        ReaderCase{"Empty", "", 100, -1, -1, "0", "", "", "", ""},
        ReaderCase{"Blank", QString(10, ' '), 0, 0, 0, "", "", "", "", ""},
        ReaderCase{"CLayout", kCLayout, 0, 22500, 90, "5678", "Old Style Title", "", "OLDREF", ""},
        ReaderCase{"BarLayout", kBarLayout, 0, 27910, 45, "00777", "A bar layout title that runs p",
                   "AB", "", ""},
        ReaderCase{"ShortLayout", kShort, 0, 22500, 20, "4321", "Short One", "NORT", "SREF", ""},
        ReaderCase{"NumericCartWithOffset", kCurrent, 100, 21600, 30, "1334", "Fresh Bread", "",
                   "SCH-REF 42", ""},
        ReaderCase{"NegativeOffset", MakeAdLogLine("06:00:00", "", "00500", "T", "", 1).value(),
                   -100, 21600, 1, "400", "T", "", "", ""},
        ReaderCase{"LeadingZerosWithoutOffset",
                   MakeAdLogLine("06:00:00", "", "00500", "T", "", 1).value(), 0, 21600, 1, "00500",
                   "T", "", "", ""},
        ReaderCase{"NonNumericCartIgnoresOffset", kTStretch, 1000, 21600, 120, "TSTRETCH", "", "AB",
                   "", ""},
        ReaderCase{"LongTitleKeepsColumns", kLongTitle, 0, 36000, 15, "99", QString(30, 'T'), "XY",
                   "REF", ""},
        ReaderCase{"NotesRoundTrip", kWithNotes, 0, 36000, 15, "99", "Noted", "XY",
                   QString("REF").leftJustified(40), "100% off + more\nline"},
        ReaderCase{"MalformedEscapeKeepsNotes", kBadNotes, 0, 36000, 0, "", "", "",
                   QString("R").leftJustified(40), "100%G1+off"},
        ReaderCase{"DanglingPercentKeepsNotes", kDanglingPercent, 0, 36000, 0, "", "", "",
                   QString(40, ' '), "50%"},
        ReaderCase{"BlankNotes", kNotesOnlyBlanks, 0, 36000, 0, "", "", "", QString(40, ' '), ""},
        ReaderCase{"TabsAtFieldEndsKept", kTabs, 0, 21600, 0, "\t12", "\tTabbed\t", "\tAB",
                   QString(40, ' '), "\tnote\t"},
        ReaderCase{"EightBitChainCodeStaysEightBit", kEightBitChain, 0, 21600, 0, "", "",
                   QString::fromUtf8("\u00df\u00ff\u00b5\u00c9"), "", ""},
        ReaderCase{"HugeCartWithOffsetClamped", kHugeCart, 1, 21600, 0, "9223372036854775807", "",
                   "", "", ""},
        ReaderCase{"HugeNegativeCartClamped", kHugeNegativeCart, 1, 21600, 0,
                   "-9223372036854775808", "", "", "", ""},
        ReaderCase{"FractionCartInPlainDecimal", kFractionCart, 100, 21600, 0, "100.0015", "", "",
                   "", ""}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// mid(54, 4) is columns 55-58, where the C layout's 1:30 appears as 90 seconds; mid(14, 8) is the
// cart field 15-22, right-aligned.
TEST(AdvertLog, OlderLayoutsNormaliseIntoTheCurrentColumns) {
    const QString fromC = NormaliseAdLogLine(kCLayout);
    EXPECT_EQ(fromC.left(8), "06:15:00");
    EXPECT_EQ(fromC.mid(54, 4), "  90");
    EXPECT_EQ(fromC.mid(14, 8), "    5678");

    const QString fromShort = NormaliseAdLogLine(kShort);
    EXPECT_EQ(fromShort.left(8), "06:15:00");
    EXPECT_EQ(fromShort.mid(18, 4), "4321") << "the cart ends in column 22";
    EXPECT_EQ(fromShort.mid(23, 9), "Short One") << "the title starts in column 24";
    EXPECT_EQ(fromShort.mid(59), "SREF");

    const QString fromBar = NormaliseAdLogLine(kBarLayout);
    EXPECT_EQ(fromBar.size(), 59) << "no reference: the line ends with the separator of column 59";
    EXPECT_EQ(fromBar.mid(23, 30), QString("A bar layout title that runs p"));

    // A line already in the current layout, text in no known layout and a blank line all come back
    // unchanged.
    EXPECT_EQ(NormaliseAdLogLine(kCurrent), kCurrent);
    EXPECT_EQ(NormaliseAdLogLine("not a log line"), "not a log line");
    EXPECT_EQ(NormaliseAdLogLine(QString(10, ' ')), QString(10, ' '));
}

// Halves round to the even neighbour: 29.5 and 30.5 both write 30, 31.5 writes 32; mid(56, 2) is
// columns 57-58, and column 59 holds the bar.
TEST(AdvertLog, LengthRoundsHalvesToEven) {
    const struct {
        float length;
        const char* written;
    } cases[] = {{29.5f, "30"}, {30.5f, "30"}, {31.5f, "32"}, {29.6f, "30"}, {0.0f, " 0"}};
    for (const auto& c : cases) {
        const QString line = MakeAdLogLine("06:00:00", "AB", "1", "T", "", c.length).value();
        EXPECT_EQ(line.mid(56, 2), c.written) << c.length;
        EXPECT_EQ(line.at(58), '|');
    }
}

// A length its field cannot show stops at the field's ends, in plain decimal.
TEST(AdvertLog, LengthBeyondItsFieldIsClamped) {
    const struct {
        float length;
        bool shortLayout;
        const char* written;
    } cases[] = {{3e38f, false, "9999"},
                 {-3e38f, false, "-999"},
                 {12345.0f, false, "9999"},
                 {9999.4f, false, "9999"},
                 {-5.0f, false, "  -5"},
                 {std::numeric_limits<float>::quiet_NaN(), false, "   0"},
                 {std::numeric_limits<float>::infinity(), false, "9999"},
                 {1000.0f, true, "999"},
                 {-3e38f, true, "-99"}};
    // The current field takes four characters, 9999 down to -999, and the short one three, 999
    // down to -99; NaN writes 0 and infinity the top. at is 0-based: 54 is column 55, 47 column
    // 48.
    for (const auto& c : cases) {
        const QString line =
            MakeAdLogLine("06:00:00", "AB", "1", "T", "", c.length, c.shortLayout).value();
        const int at = c.shortLayout ? 47 : 54;
        const int width = c.shortLayout ? 3 : 4;
        EXPECT_EQ(line.mid(at, width), c.written) << c.length;
        EXPECT_EQ(line.at(at + width), '|') << c.length;
    }
}

// The short layout takes HH:MM, a 4-column cart and a 3-column length, and leaves the notes out.
// With no reference, a line ends at the bar after the length.
TEST(AdvertLog, BuildsTheCurrentAndShortLayouts) {
    EXPECT_EQ(MakeAdLogLine("06:00:05", "AB", "1234", "Title", "SCH1", 29.6f).value(),
              "06:00:05|AB  |    1234|Title                         |  30|SCH1");
    EXPECT_EQ(MakeAdLogLine("06:00", "AB", "1234", "Title", "SCH1", 30, true, "ignored").value(),
              "06:00|AB  |1234|Title                         | 30|SCH1");
    EXPECT_EQ(MakeAdLogLine("06:00:00", "", "", "", "", 0).value(),
              "06:00:00|    |        |" + QString(30, ' ') + "|   0|");
    // 21605 seconds is 6*3600 + 5, so the time reads 06:00:05.
    EXPECT_EQ(MakeAdLogLineFromSeconds(21605, "AB", "1", "T", "", 3).value().left(8), "06:00:05");
}

// The writer takes a cart whole or not at all: a cut one would name another cart.
TEST(AdvertLog, ACartLongerThanItsFieldMakesNoLine) {
    const struct {
        const char* cart;
        bool shortLayout;
        const char* field; // the cart's columns of the line made; nullptr: no line
    } cases[] = {{"12345678", false, "12345678"},
                 {"123456789", false, nullptr},
                 {"1234567890", false, nullptr},
                 {"-9999999", false, "-9999999"},
                 {"-99999999", false, nullptr},
                 {"  1234567 ", false, " 1234567"}, // blanks round a cart that fits go
                 {"   99    ", false, "      99"},
                 {" 99  ", false, "    99  "}, // fits as given
                 {"1234", true, "1234"},
                 {"12345", true, nullptr}};
    // A cart fits when, trimmed of blanks, it is at most 8 characters, or 4 in the short layout,
    // counting a minus sign. A cart that fits untrimmed is written as given.
    for (const auto& c : cases) {
        const std::optional<QString> line =
            MakeAdLogLine("06:00:00", "AB", c.cart, "T", "", 30, c.shortLayout);
        // CartRefusal gives an empty reason exactly when MakeAdLogLine makes a line.
        EXPECT_EQ(CartRefusal(c.cart, c.shortLayout).isEmpty(), c.field != nullptr) << c.cart;
        if (!c.field) {
            EXPECT_FALSE(line) << c.cart;
            continue;
        }
        ASSERT_TRUE(line) << c.cart;
        // mid(14, 8) is columns 15-22 and mid(11, 4) columns 12-15, where the cart is
        // right-aligned.
        const int at = c.shortLayout ? 11 : 14;
        EXPECT_EQ(line->mid(at, c.shortLayout ? 4 : 8), c.field) << c.cart;
        // Whatever blanks the cart was written with, the reader gives it back trimmed.
        EXPECT_EQ(GetAdLogLineCart(*line, 0), QString(c.cart).trimmed()) << c.cart;
    }
    EXPECT_FALSE(MakeAdLogLineFromSeconds(21600, "AB", "123456789", "T", "", 30));
    EXPECT_EQ(CartRefusal("123456789"), "a log line holds a cart of at most 8 characters");
}

TEST(AdvertLog, NotesStartInColumn101) {
    const QString line = MakeAdLogLine("06:00:00", "", "1", "T", "R", 5, false, "x").value();
    ASSERT_EQ(line.size(), 101);
    EXPECT_EQ(line.lastIndexOf('|'), 99) << "99 characters before the last separator";
    EXPECT_EQ(GetAdLogLineNotes(line), "x");
}

TEST(AdvertLog, DecodesNotes) {
    const struct {
        const char* encoded;
        QString decoded;
        bool ok;
    } cases[] = {
        {"100%25+off", "100% off", true},
        {"a%2Bb", "a+b", true},
        {"a+b", "a b", true},
        {"%41%42", "AB", true},
        {"end%A", "end\n", true},
        {"%e9t%E9", "\u00e9t\u00e9", true},
        {"50%", "50%", false},
        {"%G1+x", "%G1+x", false},
        {"%4", "\x04", true},
    };
    // Escapes are % with hex digits in either case, and a lone digit counts alone (%A is a
    // newline, %4 is 0x04); + stands for a blank. A dangling or non-hex escape returns the input
    // unchanged with ok false.
    for (const auto& c : cases) {
        // ok starts opposite to the expected value, so each case passes only if the call writes
        // it.
        bool ok = !c.ok;
        EXPECT_EQ(DecodeAdLogNotes(c.encoded, &ok), c.decoded) << c.encoded;
        EXPECT_EQ(ok, c.ok) << c.encoded;
    }
}

TEST(AdvertLog, ValueReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"06", 6},
                 {"  30", 30},
                 {"ab", 0},
                 {"", 0},
                 {"12ab", 12},
                 {"-100", -100},
                 {"1.5x", 1.5},
                 {"0100", 100},
                 {"TSTRETCH", 0},
                 {"-", 0},
                 {"+7", 7},
                 {"1 2", 12}, // blanks are skipped inside the number too
                 {"- 4", -4},
                 {"5-3", 5},
                 {"12e", 12},
                 {"1e3", 1000},
                 {"3.", 3},
                 {"-+5", 0},
                 {"1234567890123456", 1234567890123456.0},
                 {"\t9\n", 9}};
    // Value skips blanks, tabs and newlines even inside the number ("1 2" is 12, "- 4" is -4). It
    // takes one sign, a fraction and an exponent, and stops at the first other character ("5-3" is
    // 5, "12e" is 12). Text with no number, or with two signs, gives 0.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Value(c.text), c.value) << c.text;
    // The sign bit of "-0" survives, but a lone "-" reads as plain zero.
    EXPECT_TRUE(std::signbit(Value("-0"))) << "a negative zero stays negative";
    EXPECT_FALSE(std::signbit(Value("-")));
}

} // namespace
