/*
 * Checks that LogTextLines cuts bytes into lines, each with the byte offset where it starts,
 * whether read from a QIODevice or from a QByteArray in memory. linesOf drains a reader through
 * AtEnd, Position, Next and Bytes, checks each line's Bytes against its text, and checks that
 * Failed is still false at the end. The parameterised cases run every input through both sources
 * against one expected list, so the two must agree.
 */
#include "LogTextLines.h"

#include <QBuffer>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Line {
    qint64 position;
    QString text;
    // Defaulted equality lets EXPECT_EQ compare whole vectors of lines.
    friend bool operator==(const Line&, const Line&) = default;
};

// gtest finds this through argument lookup, so a Line that differs prints as position:"text".
void PrintTo(const Line& line, std::ostream* out) {
    *out << line.position << ":\"" << line.text.toStdString() << '"';
}

std::vector<Line> linesOf(LogTextLines& lines) {
    std::vector<Line> out;
    while (!lines.AtEnd()) {
        // Position is read before Next consumes the line, so it is the offset of the line's first
        // byte: 3 for "bc" in "a\r\nbc\r\n".
        const qint64 position = lines.Position();
        out.push_back({position, lines.Next().toString()});
        // The bytes stand for the text exactly, or are not given.
        const QByteArrayView bytes = lines.Bytes();
        if (!bytes.isNull()) {
            EXPECT_EQ(QString::fromLatin1(bytes), out.back().text) << position;
        }
    }
    EXPECT_FALSE(lines.Failed());
    return out;
}

std::vector<Line> linesFromDevice(QByteArray bytes) {
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    LogTextLines lines(device);
    return linesOf(lines);
}

// Lines whose bytes are given; a line that held a carriage return inside it has none.
TEST(LogTextLines, GivesTheBytesOfALineOnlyWhenTheyAreItsText) {
    // Traced: "ab\r\n" gives ab with bytes. "a\rb\r\n" loses its inner carriage return and gives
    // ab without bytes. The last "\r\n" gives an empty line with bytes.
    LogTextLines lines(QByteArrayLiteral("ab\r\na\rb\r\n\r\n"));
    const struct {
        const char* text;
        bool bytes;
    } expected[] = {{"ab", true}, {"ab", false}, {"", true}};
    for (const auto& line : expected) {
        ASSERT_FALSE(lines.AtEnd());
        EXPECT_EQ(lines.Next(), QLatin1String(line.text));
        EXPECT_EQ(!lines.Bytes().isNull(), line.bytes) << line.text;
    }
    EXPECT_TRUE(lines.AtEnd());
}

std::vector<Line> linesInMemory(const QByteArray& bytes) {
    LogTextLines lines(bytes);
    return linesOf(lines);
}

struct CutCase {
    const char* name;
    QByteArray bytes;
    std::vector<Line> lines;
};

class LogTextLinesCuts : public testing::TestWithParam<CutCase> {};

TEST_P(LogTextLinesCuts, AsTheLineReaderOfALogFile) {
    EXPECT_EQ(linesFromDevice(GetParam().bytes), GetParam().lines);
    EXPECT_EQ(linesInMemory(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogTextLinesCuts,
    testing::Values(CutCase{"Empty", "", {}}, CutCase{"CrLf", "a\r\nbc\r\n", {{0, "a"}, {3, "bc"}}},
                    CutCase{"LastLineWithoutEnd", "a\nbc", {{0, "a"}, {2, "bc"}}},
                    CutCase{"EmptyLinesKept", "\n\r\nx\n", {{0, ""}, {1, ""}, {3, "x"}}},
                    CutCase{
                        "CarriageReturnsDroppedAnywhere", "a\rb\r\r\n\rc", {{0, "ab"}, {6, "c"}}},
                    CutCase{"ALoneCarriageReturnEndsNoLine", "a\rb", {{0, "ab"}}},
                    // One byte a character, whatever the bytes.
                    CutCase{"EightBitCharacters", "caf\xe9\n", {{0, QStringLiteral("caf\u00e9")}}}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// Lines that run over the blocks the device is read in, and one longer than a block.
TEST(LogTextLines, LinesAcrossBlocksComeOutWhole) {
    QByteArray bytes;
    std::vector<Line> expected;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray text = QByteArray::number(i) + QByteArray(i % 97, 'x');
        // The expected position is the buffer's size before this line is appended, which is the
        // offset where the line starts.
        expected.push_back({bytes.size(), QString::fromLatin1(text)});
        bytes += text + "\r\n";
    }
    const QByteArray longLine(200 * 1024, 'L');
    expected.push_back({bytes.size(), QString::fromLatin1(longLine)});
    bytes += longLine + "\n";
    // "end" has no line end, so the reader must still give it once the bytes run out.
    expected.push_back({bytes.size(), "end"});
    bytes += "end";
    EXPECT_EQ(linesFromDevice(bytes), expected);
    EXPECT_EQ(linesInMemory(bytes), expected);
}

} // namespace
