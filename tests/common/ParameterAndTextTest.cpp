/*
 * Checks bwGeneral's text helpers against tables of inputs and expected outputs. The helpers find
 * a named parameter in a command-style string, write ISO date-times and read them back, expand hex
 * escapes in braces, proper-case words, copy text into a fixed-size byte array, read bytes as
 * UTF-8 or else one character per byte, and replace tags with a QObject's properties or invokable
 * members. Each parameterised suite keeps one case per struct value. Each TEST_P runs once for
 * every value listed in its INSTANTIATE_TEST_SUITE_P.
 */
#include "IDateTimeUtility.h"
#include "bwGeneral.h"

#include <gtest/gtest.h>

namespace {

// One row of the parameter table: the text searched, the name looked for, and the separator passed
// to the lookup.
struct ParameterCase {
    const char* text;
    const char* name;
    const char* separator;
    bool wholeNameEx; // for GetParameterValueEx; unused otherwise
    // Chooses GetParameterValueEx over GetParameterValue for this row.
    bool useEx;
    const char* expected;
};

class ParameterValue : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterValue, FindsWholeNamesAndReadsTheirValues) {
    const ParameterCase& c = GetParam();
    // Both calls put "=" between name and value and leave decoding off; DecodesWhenAsked covers
    // decoding.
    const QString value =
        c.useEx
            ? bwGeneral::GetParameterValueEx(c.text, c.name, "=", false, c.separator, c.wholeNameEx)
            : bwGeneral::GetParameterValue(c.text, c.name, "=", false, c.separator);
    EXPECT_EQ(value, QString::fromUtf8(c.expected));
}

// Rows traced: "/DEBUG" finds "/debug=normal" because the name matches in any case, while the
// value keeps its own case. A quoted value runs to its closing quote, spaces included, or to the
// end of the text when the quote is unclosed. With " " as separator, "Profile" inside "/XProfile"
// is not found; with "" it is. The last two rows show the same for the Ex form through
// wholeNameEx.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParameterValue,
    testing::Values(
        ParameterCase{"/PROFILE=MAIN /DEBUG=NORMAL", "/DEBUG", " ", false, false, "NORMAL"},
        ParameterCase{"/profile=Main /debug=normal", "/DEBUG", " ", false, false, "normal"},
        ParameterCase{"/XProfile=A", "Profile", " ", false, false, ""}, // tail of a longer name
        ParameterCase{"/XProfile=A", "Profile", "", false, false, "A"}, // no separator: found
        ParameterCase{"/Profile=\"My Main\" /DEBUG", "/Profile", " ", false, false, "My Main"},
        ParameterCase{"/Profile=\"Unclosed value", "/Profile", " ", false, false, "Unclosed value"},
        ParameterCase{"cmd=play host=studio", "host", " ", false, false, "studio"}, // at the end
        ParameterCase{"cmd=play", "host", " ", false, false, ""},
        ParameterCase{"AppName=X GUID={1}", "guid", " ", false, false, "{1}"},
        ParameterCase{"/XProfile=A", "Profile", " ", false, true, "A"}, // Ex without whole name
        ParameterCase{"/XProfile=A", "Profile", " ", true, true, ""}));

// True in the fourth argument turns on percent-decoding, so %2C becomes "," and %7C becomes "|".
// With false the escape stays as written. The value stops at the space separator, so " rest" is
// left out.
TEST(ParameterValue, DecodesWhenAsked) {
    EXPECT_EQ(bwGeneral::GetParameterValue("Name=A%2CB rest", "Name", "=", true, " "), "A,B");
    EXPECT_EQ(bwGeneral::GetParameterValueEx("Name=A%7CB", "Name", "=", true, " ", true), "A|B");
    EXPECT_EQ(bwGeneral::GetParameterValue("Name=A%2CB", "Name", "=", false, " "), "A%2CB");
}

// The date comes from year, month and day; seconds is the time of day, counted in seconds after
// midnight.
struct IsoCase {
    int year, month, day;
    double seconds;
    const char* expected;
};

class FormatISODateTime : public testing::TestWithParam<IsoCase> {};

// The expected text is parsed back and only the Day fields are compared, so the round trip is
// checked for the date part alone.
TEST_P(FormatISODateTime, WritesDateTAndTimeOfDay) {
    const IsoCase& c = GetParam();
    const SDDateTime moment = SDDateTime::fromDate(QDate(c.year, c.month, c.day), c.seconds);
    EXPECT_EQ(bwGeneral::FormatISODateTime(moment), c.expected);
    SDDateTime back;
    ASSERT_TRUE(IDateTimeUtility::ParseISODateTime(c.expected, back));
    EXPECT_EQ(back.Day, moment.Day);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatISODateTime,
                         testing::Values(IsoCase{2010, 11, 15, 3600.5, "2010-11-15T01:00:01"},
                                         IsoCase{2026, 1, 2, 0.0, "2026-01-02T00:00:00"},
                                         IsoCase{1999, 12, 31, 86399.0, "1999-12-31T23:59:59"},
                                         // rounding never reaches the next day's midnight
                                         IsoCase{1999, 12, 31, 86399.6, "1999-12-31T23:59:59"},
                                         IsoCase{2026, 3, 1, 86399.99, "2026-03-01T23:59:59"}));

// expected is a QString so that a case can hold control characters built directly, such as
// QChar(4).
struct EscapeCase {
    const char* text;
    QString expected;
};

class HexEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(HexEscapes, ExpandOrDropEachGroup) {
    EXPECT_EQ(bwGeneral::ExpandHexEscapes(GetParam().text), GetParam().expected);
}

// Traced: "{4G}" reads only the digit 4 and gives QChar(4). "{G1}" starts with no hex digit, so
// the whole group disappears. A trailing "{" is dropped. In "{7B}41}", 7B produces "{", and that
// "{" together with "41}" forms a further group giving "A", so the result is "A" alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexEscapes,
    testing::Values(
        EscapeCase{"a{0D}{0A}b", QStringLiteral("a\r\nb")}, EscapeCase{"{41}", QStringLiteral("A")},
        EscapeCase{"{4G}", QString(QChar(4))},      // reading stops at the G
        EscapeCase{"x{G1}y", QStringLiteral("xy")}, // not a group: removed
        EscapeCase{"end{", QStringLiteral("end")}, EscapeCase{"{1z}", QString(QChar(1))},
        EscapeCase{"{7B}41}", QStringLiteral("A")}, // an escaped "{" starts the next group
        EscapeCase{"plain", QStringLiteral("plain")}));

// Each word gets its first letter raised and the rest lowered, and the two blanks between the
// words survive. Empty input gives empty output.
TEST(TextHelpers, ProperCaseKeepsRunsOfBlanks) {
    EXPECT_EQ(bwGeneral::ProperCase("hELLO  wORLD"), "Hello  World");
    EXPECT_EQ(bwGeneral::ProperCase(""), "");
}

// The array keeps its size of 8: "ABC" is padded with zero bytes and "0123456789" is cut to eight.
// A character that does not fit one byte, here U+263A, makes the call return false and leaves the
// earlier bytes as they were.
TEST(TextHelpers, StringToByteArrayFillsAndCuts) {
    QByteArray bytes(8, 'x');
    ASSERT_TRUE(bwGeneral::StringToByteArray(bytes, "ABC"));
    EXPECT_EQ(bytes, QByteArray("ABC\0\0\0\0\0", 8));
    ASSERT_TRUE(bwGeneral::StringToByteArray(bytes, "0123456789"));
    EXPECT_EQ(bytes, QByteArray("01234567"));
    EXPECT_FALSE(bwGeneral::StringToByteArray(bytes, QString(QChar(0x263A))));
    EXPECT_EQ(bytes, QByteArray("01234567"));
}

// "café" as UTF-8, and the same word as an older file wrote it, a byte a character.
TEST(TextHelpers, TextOfBytesReadsUtf8AndElseOneCharacterAByte) {
    // Valid UTF-8 decodes as UTF-8. 0xE9 alone is not valid UTF-8, so the whole input is read one
    // byte per character, and byte 0xE9 becomes U+00E9.
    EXPECT_EQ(bwGeneral::TextOfBytes("caf\xc3\xa9"), QStringLiteral("caf\u00e9"));
    // The last byte would start a longer UTF-8 sequence: it is not dropped.
    EXPECT_EQ(bwGeneral::TextOfBytes("caf\xe9"), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(bwGeneral::TextOfBytes("\xe9t\xe9"), QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(bwGeneral::TextOfBytes(""), "");
}

// Exposes one Q_PROPERTY and one Q_INVOKABLE method so that tags can reach both through Qt's
// meta-object system. Q_OBJECT is why the .moc file is included at the end.
class TagSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name)
public:
    QString name() const { return QStringLiteral("Alice"); }
    // times arrives as a double, as tag arguments do here, and is truncated to an int.
    Q_INVOKABLE QString Repeat(const QString& text, double times) const {
        return text.repeated(static_cast<int>(times));
    }
};

// A tag is "<", then the prefix, "_" and a name, with further "_"-separated arguments for a
// member: Repeat_ab_2 calls Repeat("ab", 2). The prefix matches in any case, with or without "<"
// and a trailing "_". A call with too many arguments expands to nothing. An unclosed tag still
// expands at the end of the text, and a null object turns the tag into nothing.
TEST(TextHelpers, CallByNameTagsReadPropertiesAndMembers) {
    TagSource source;
    EXPECT_EQ(bwGeneral::ExpandCallByNameTags(&source, "Hi <QEV_USER_Name>!", "QEV_USER"),
              "Hi Alice!");
    EXPECT_EQ(bwGeneral::ExpandCallByNameTags(&source, "<qev_user_Repeat_ab_2>", "<QEV_USER_"),
              "abab");
    EXPECT_EQ(bwGeneral::ExpandCallByNameTags(&source, "[<QEV_USER_Repeat_1_2_3_4_5>]", "QEV_USER"),
              "[]");
    EXPECT_EQ(bwGeneral::ExpandCallByNameTags(&source, "x <QEV_USER_Name", "QEV_USER"), "x Alice");
    EXPECT_EQ(bwGeneral::ExpandCallByNameTags(nullptr, "<QEV_USER_Name>", "QEV_USER"), "");
}

} // namespace

#include "ParameterAndTextTest.moc"
