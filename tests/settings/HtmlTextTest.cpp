/*
 * Checks that cHtmlText turns HTML into the plain text a browser would show, through a table of
 * named cases that each run as a separate test. It also checks that an object built from one HTML
 * string maps a range of positions in that string to the matching stretch of its converted text.
 */
#include "cHtmlText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct HtmlCase {
    const char* name;
    const char* html;
    const char* text;
};

// Lets gtest print a failing case by its name rather than by the struct's raw bytes.
void PrintTo(const HtmlCase& c, std::ostream* out) {
    *out << c.name;
}

class HtmlText : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlText, ShowsWhatABrowserShows) {
    EXPECT_EQ(cHtmlText::PlainText(QString::fromUtf8(GetParam().html)),
              QString::fromUtf8(GetParam().text));
}

// The last argument names each instantiated test after its case, so a failure reads as
// Cases/HtmlText.ShowsWhatABrowserShows/TagsGo.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlText,
    testing::Values(
        HtmlCase{"PlainTextStays", "Song title", "Song title"},
        HtmlCase{"TagsGo", "<b>Loud</b> <i class=\"x\">and</i> clear", "Loud and clear"},
        HtmlCase{"BlanksCollapse", "  one \t\r\n  two  ", "one two"},
        HtmlCase{"BlocksBreakLines", "<p>one</p><p>two</p>", "one\ntwo"},
        HtmlCase{"CellsAndRows", "<table><tr><td>A</td><td>B</td></tr><tr><td>C</td></tr></table>",
                 "A\nB\nC"},
        HtmlCase{"EachBrBreaks", "a<br>b<br/><br>c", "a\nb\n\nc"},
        HtmlCase{"HiddenContents",
                 "<html><head><title>T</title><style>p{}</style></head><body>"
                 "<script>if (a < b) x();</script>shown</body></html>",
                 "shown"},
        HtmlCase{"Comments", "a<!-- <b>not</b> -->b", "ab"},
        HtmlCase{"NamedEntities", "R&amp;B &lt;live&gt; &quot;x&quot;&nbsp;y",
                 "R&B <live> \"x\" y"},
        HtmlCase{"NumericEntities", "&#65;&#x42;&#X43;&#128512;", "ABC\U0001F600"},
        HtmlCase{"EntitiesThatAreNone", "&bogus; &#0; &#99999999999; & alone",
                 "&bogus; &#0; &#99999999999; & alone"},
        HtmlCase{"AnOpenAngleWithoutItsEnd", "a < b", "a < b"},
        HtmlCase{"NoTrailingBreak", "<p>last</p>\n", "last"}),
    [](const testing::TestParamInfo<HtmlCase>& info) { return info.param.name; });

// Positions of the HTML find their stretch of the text, without converting it again.
TEST(HtmlTextStretches, AStretchOfTheHtmlGivesItsText) {
    // The doubled blank, the tag and the entity make text positions drift away from HTML
    // positions, so each stretch checks the mapping rather than a plain offset copy.
    const QString html = "<td>First  one</td><td><b>Second</b> &amp; more</td>";
    const cHtmlText converted(html);
    const auto stretch = [&](const char* from, const char* to) {
        return converted.TextOf(html.indexOf(from), to ? html.indexOf(to) : html.size());
    };
    EXPECT_EQ(converted.Text(), "First one\nSecond & more");
    EXPECT_EQ(stretch("First", "</td>"), "First one");
    EXPECT_EQ(stretch("one", nullptr), "one\nSecond & more");
    EXPECT_EQ(stretch("Second", "&amp;"), "Second");
    EXPECT_EQ(stretch("&amp;", nullptr), "& more");
    // A range whose start equals its end gives an empty string.
    EXPECT_EQ(stretch("more", "more"), "");
    EXPECT_EQ(converted.TextOf(-5, 10000), converted.Text()); // ends beyond the HTML are its ends
}

} // namespace
