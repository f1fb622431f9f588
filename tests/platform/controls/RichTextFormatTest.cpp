/*
 * Checks RichTextFormat, which reads RTF bytes into a QTextDocument and writes a document back as
 * RTF. blocks lists each block's text and formatOf reads the format where a text first stands. The
 * ReadCase table covers the text read: paragraphs, line breaks, skipped tables and hidden groups,
 * code page and Unicode escapes, escaped braces and named characters. Further tests cover bold,
 * italic and underline switches, refusal of input that is not RTF, splitting of very large
 * paragraphs, a limit on the characters read with its cut flag, and a write read back.
 */
#include "RichTextFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The blocks' own texts (line separators kept), one line each.
QStringList blocks(const QTextDocument& document) {
    QStringList texts;
    // Going from begin while isValid holds visits every block, an empty last one too.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

// The format of the first character of the first place the text stands.
QTextCharFormat formatOf(const QTextDocument& document, const QString& text) {
    const QTextCursor found = document.find(text);
    // Text that is not found gives an empty default format.
    if (found.isNull())
        return {};
    QTextCursor at(found);
    // charFormat gives the format of the character before the cursor, so one past the start reads
    // the found text's first character.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

struct ReadCase {
    const char* name;
    QByteArray rtf;
    QStringList expected;
};

class RichTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(RichTextRead, GivesTheTextAsItIsShown) {
    QTextDocument document;
    ASSERT_TRUE(RichTextFormat::Read(GetParam().rtf, document));
    EXPECT_EQ(blocks(document), GetParam().expected);
}

// U+2028 is the line separator QTextDocument keeps for a line break inside a block.
const QString kLine(QChar(0x2028));

INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextRead,
    testing::Values(ReadCase{"Paragraphs",
                             "{\\rtf1\\ansi\\deff0 First\\par\r\nSecond\\par Third}",
                             {"First", "Second", "Third"}},
                    ReadCase{"LineBreaksAndTabsStayInTheParagraph",
                             "{\\rtf1 A\\line B\\tab C}",
                             {"A" + kLine + "B\tC"}},
                    ReadCase{"TablesOfFontsColoursStylesAndInformationAreSkipped",
                             "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier;}}"
                             "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                             "{\\info{\\title Secret}{\\author Someone}}{\\*\\generator Riched20;}"
                             "{\\*\\unknownthing hidden}\\pard\\f0\\fs20 Shown}",
                             {"Shown"}},
                    ReadCase{"EightBitEscapesInCodePage1252",
                             "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93q\\'94}",
                             {QString::fromUtf8("caf\u00e9 \u20ac \u201cq\u201d")}},
                    ReadCase{"UnicodeEscapesSkipTheirStandIns",
                             "{\\rtf1\\uc1 A\\u8364?B\\u20320\\'3fC{\\uc2 \\u8364??D}}",
                             {QString::fromUtf8("A\u20acB\u4f60C\u20acD")}},
                    ReadCase{"NegativeUnicodeEscapesAreTheUpperHalf",
                             "{\\rtf1 \\u-10179?\\u-8704?}",
                             {QString::fromUtf8("\U0001F600")}},
                    ReadCase{"EscapedBracesAndBackslash", "{\\rtf1 a\\{b\\}c\\\\d}", {"a{b}c\\d"}},
                    ReadCase{"NamedCharactersAndHardSpace",
                             "{\\rtf1 x\\emdash y\\~z\\bullet}",
                             {QString::fromUtf8("x\u2014y\u00a0z\u2022")}},
                    ReadCase{"TextAfterTheDocumentEndsIsIgnored", "{\\rtf1 In}Out", {"In"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(RichText, BoldItalicAndUnderlineWithTheirOffForms) {
    QTextDocument document;
    ASSERT_TRUE(RichTextFormat::Read("{\\rtf1 none {\\b bold}\\i italic\\i0  plain \\ul "
                                     "under\\ulnone  after \\b\\ul both\\plain "
                                     " reset}",
                                     document));
    const struct {
        const char* text;
        bool bold;
        bool italic;
        bool underline;
    } expected[] = {{"none", false, false, false},  {"bold", true, false, false},
                    {"italic", false, true, false}, {"plain", false, false, false},
                    {"under", false, false, true},  {"after", false, false, false},
                    {"both", true, false, true},    {"reset", false, false, false}};
    for (const auto& e : expected) {
        const QTextCharFormat format = formatOf(document, e.text);
        // Bold is taken as any weight above Normal.
        EXPECT_EQ(format.fontWeight() > QFont::Normal, e.bold) << e.text;
        EXPECT_EQ(format.fontItalic(), e.italic) << e.text;
        EXPECT_EQ(format.fontUnderline(), e.underline) << e.text;
    }
}

TEST(RichText, TextThatIsNotRichTextIsRefusedAndLeavesTheDocumentAlone) {
    QTextDocument document(QStringLiteral("kept"));
    // Text before the opening brace makes the input not RTF; after both refusals the document
    // still holds "kept".
    EXPECT_FALSE(RichTextFormat::Read("plain text {\\rtf1 later}", document));
    EXPECT_FALSE(RichTextFormat::Read("", document));
    EXPECT_EQ(document.toPlainText(), "kept");
    // Spaces and line ends before the opening brace are allowed.
    EXPECT_TRUE(RichTextFormat::IsRichText("  \r\n{\\rtf1 x}"));
}

// Qt lays a block out in time that grows with the square of its runs and line breaks: a
// paragraph of very many goes on in blocks of its own, with every character kept.
TEST(RichText, AParagraphOfVeryManyLineBreaksOrRunsGoesOnInBlocksOfItsOwn) {
    QByteArray lines = "{\\rtf1 ";
    QString linesText;
    for (int i = 0; i < 1000; ++i) {
        // Each \line becomes U+2028 in the document; the expected text uses "\n", swapped in below
        // before comparing.
        lines += QByteArray::number(i) + "\\line ";
        linesText += QString::number(i) + "\n";
    }
    QTextDocument document;
    ASSERT_TRUE(RichTextFormat::Read(lines + "end}", document));
    // More than 3 blocks shows the one paragraph was split.
    EXPECT_GT(document.blockCount(), 3);
    QString shown = document.toPlainText();
    shown.replace(kLine, "\n");
    EXPECT_EQ(shown, linesText + "end");

    // 2,048 runs: the paragraph ends just where a block was broken, and no empty one follows.
    QByteArray runs = "{\\rtf1 ";
    QString runsText;
    for (int i = 0; i < 1024; ++i) {
        // Each bold group and the "-" after it make two runs, so 1024 rounds give 2048.
        runs += "{\\b " + QByteArray::number(i) + "}-";
        runsText += QString::number(i) + "-";
    }
    ASSERT_TRUE(RichTextFormat::Read(runs + "\\par next}", document));
    EXPECT_GT(document.blockCount(), 3);
    QStringList paragraphs = blocks(document);
    EXPECT_EQ(paragraphs.takeLast(), "next");
    // No empty block lies between the split paragraph's last piece and "next".
    EXPECT_FALSE(paragraphs.contains(QString()));
    EXPECT_EQ(paragraphs.join(""), runsText);
    // The last piece keeps its bold format after the split.
    EXPECT_GT(formatOf(document, "1023").fontWeight(), QFont::Normal);
}

TEST(RichText, OnlyTheCharactersAllowedAreReadAndACutIsTold) {
    QTextDocument document;
    bool cut = true;
    // "abc" and "def" are 6 characters, so a limit of 6 reads all of them with no cut; 5 stops
    // after "de" and sets cut to true.
    ASSERT_TRUE(RichTextFormat::Read("{\\rtf1 abc\\par def}", document, &cut, 6));
    EXPECT_FALSE(cut);
    EXPECT_EQ(blocks(document), QStringList({"abc", "def"}));
    ASSERT_TRUE(RichTextFormat::Read("{\\rtf1 abc\\par def}", document, &cut, 5));
    EXPECT_TRUE(cut);
    EXPECT_EQ(blocks(document), QStringList({"abc", "de"}));
}

// What the window saves reads back the same: paragraphs, formats, every character.
TEST(RichText, WrittenDocumentsReadBackTheSame) {
    QTextDocument original;
    QTextCursor cursor(&original);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italicUnderlined;
    italicUnderlined.setFontItalic(true);
    italicUnderlined.setFontUnderline(true);
    cursor.insertText(QStringLiteral("Bold"), bold);
    cursor.insertText(QStringLiteral(" then "), QTextCharFormat());
    cursor.insertText(QStringLiteral("slanted"), italicUnderlined);
    cursor.insertBlock();
    cursor.insertText(QString::fromUtf8("caf\u00e9 \u20ac \u4f60 {x} \\ \t") + kLine +
                          QString::fromUtf8("\U0001F600 end"),
                      QTextCharFormat());
    cursor.insertBlock();

    const QByteArray rtf = RichTextFormat::Write(original);
    EXPECT_TRUE(rtf.contains("caf\\'e9 \\'80 \\u20320?")) << rtf.constData();
    QTextDocument copy;
    ASSERT_TRUE(RichTextFormat::Read(rtf, copy));
    // The block texts match, including the empty block left by the last insertBlock.
    EXPECT_EQ(blocks(copy), blocks(original));
    EXPECT_GT(formatOf(copy, "Bold").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(copy, "then").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatOf(copy, "slanted").fontItalic());
    EXPECT_TRUE(formatOf(copy, "slanted").fontUnderline());
    // "end" follows unformatted text, so no italic may carry over into it.
    EXPECT_FALSE(formatOf(copy, "end").fontItalic());
}

} // namespace
