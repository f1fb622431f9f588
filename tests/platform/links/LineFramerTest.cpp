/*
 * Checks LineFramer by feeding it text in pieces, as separate reads would bring it, and comparing
 * the lines it hands on and the text it still holds. A table of cases runs through one
 * parameterized test with a limit of 10 characters. Two further tests cover the head kept from a
 * long dropped line and the default limit.
 */
#include "LineFramer.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase {
    const char* name;
    QStringList pieces;
    QStringList lines; // lines handed on, in order; "<DISCARD n>" for a dropped line
    QString pending;   // left waiting for its line end
};

void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

// Feeds each piece to append in turn and joins everything returned into one list. A dropped line
// is written as "<DISCARD n>" with its full length, so the table can compare it as plain text.
QStringList frame(LineFramer& framer, const QStringList& pieces) {
    QStringList out;
    for (const QString& piece : pieces) {
        for (const auto& p : framer.append(piece))
            out.append(p.discarded ? QStringLiteral("<DISCARD %1>").arg(p.length) : p.text);
    }
    return out;
}

class Framing : public testing::TestWithParam<FramingCase> {};

TEST_P(Framing, CutsLines) {
    // With a limit of 10, "0123456789" passes, while the 14 characters of "0123456789ABCD" in
    // OverLongLineDroppedWhole are dropped.
    LineFramer framer(10);
    const FramingCase& c = GetParam();
    EXPECT_EQ(frame(framer, c.pieces), c.lines);
    EXPECT_EQ(framer.pending(), c.pending);
}

// The backspace control character, which the cases expect to erase the character before it.
const QString BS(QChar(8));

INSTANTIATE_TEST_SUITE_P(
    Table, Framing,
    testing::Values(
        FramingCase{"SplitRead", {"LOG G", "O\r\n"}, {"LOG GO"}, ""},
        FramingCase{"LoneLF", {"A\nB\n"}, {"A", "B"}, ""},
        FramingCase{"CRLFIsOneEnd", {"A\r\nB\r\n"}, {"A", "B"}, ""},
        FramingCase{"CRLFSplitAcrossReads", {"A\r", "\nB\r"}, {"A", "B"}, ""},
        FramingCase{"TwoCRsGiveAnEmptyLine", {"A\r\r"}, {"A", ""}, ""},
        FramingCase{"LFCRIsTwoEnds", {"A\n\r"}, {"A", ""}, ""},
        FramingCase{"PartialLineWaits", {"AB\rCD"}, {"AB"}, "CD"},
        FramingCase{"Backspace", {"AB" + BS + "C\r"}, {"AC"}, ""},
        FramingCase{"BackspaceInALaterRead", {"AB", BS + "C\r"}, {"AC"}, ""},
        FramingCase{"LeadingBackspaceDroppedAlone", {BS + "AB\r"}, {"AB"}, ""},
        FramingCase{"BackspaceReachesAcrossALineEndNotYetCut", {"AB\r" + BS + "C\r"}, {"ABC"}, ""},
        FramingCase{
            "BackspaceNeverReachesALineCutInAnEarlierRead", {"AB\r", BS + "C\r"}, {"AB", "C"}, ""},
        FramingCase{"BackspaceAfterACRLFJoinsTheLines", {"AB\r\n" + BS + "C\r\n"}, {"ABC"}, ""},
        FramingCase{"LineAtTheLimitPasses", {"0123456789\r"}, {"0123456789"}, ""},
        FramingCase{"OverLongLineDroppedWhole",
                    {"0123456", "789ABCD\rNEXT\r"},
                    {"<DISCARD 14>", "NEXT"},
                    ""},
        FramingCase{"OverLongLineStillOpen", {"0123456789ABC"}, {}, ""}),
    [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

// With a limit of 100, the line is 254 characters long ("SET " plus 250). It is reported as
// dropped with that full length, and its text keeps at most 100 characters from its start. The
// line after it is still cut normally.
TEST(LineFramer, KeepsTheHeadOfADroppedLineAndGoesOnAfterIt) {
    LineFramer framer(100);
    const QString longLine(250, QLatin1Char('x'));
    const auto pieces = framer.append(QStringLiteral("SET ") + longLine + "\r\nLOG GO\r\n");
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_TRUE(pieces[0].discarded);
    EXPECT_EQ(pieces[0].length, 254);
    EXPECT_TRUE(pieces[0].text.startsWith("SET xxx"));
    EXPECT_LE(pieces[0].text.size(), 100);
    EXPECT_FALSE(pieces[1].discarded);
    EXPECT_EQ(pieces[1].text, "LOG GO");
}

TEST(LineFramer, DefaultLimitIs64KiB) {
    LineFramer framer;
    // A line of exactly 64 * 1024 = 65536 characters passes; one character more gets it dropped.
    EXPECT_EQ(framer.append(QString(64 * 1024, QLatin1Char('a')) + "\r").value(0).discarded, false);
    EXPECT_EQ(framer.append(QString(64 * 1024 + 1, QLatin1Char('a')) + "\r").value(0).discarded,
              true);
}

} // namespace
