/*
 * Checks that uElidedLabel keeps its full text in Text() while showing only what fits its width.
 * The label ends in an ellipsis and the whole text goes in the tooltip when cut. When wrapped, it
 * shows everything over more lines instead.
 */
#include "uElidedLabel.h"

#include <gtest/gtest.h>

namespace {

TEST(ElidedLabel, ShowsWhatFitsAndTheWholeTextAsTooltipWhenCut) {
    const QString text = QStringLiteral("All required Future Logs are available");
    uElidedLabel label(text);
    label.show();
    const int whole = label.fontMetrics().horizontalAdvance(text);
    const struct {
        int width;
        bool cut;
    } cases[] = {{whole + 20, false}, {whole / 2, true}, {whole + 40, false}, {8, true}};
    for (const auto& c : cases) {
        label.resize(c.width, 20);
        EXPECT_EQ(label.Text(), text) << c.width;
        EXPECT_EQ(label.IsCut(), c.cut) << c.width;
        EXPECT_EQ(label.toolTip(), c.cut ? text : QString()) << c.width;
        // Whatever is shown must fit the width, so the elided text is never clipped by the widget.
        EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), std::max(c.width, 0))
            << "nothing is clipped at " << c.width;
        if (c.cut) {
            // U+2026 is the ellipsis character. An empty text is allowed where not even it fits.
            EXPECT_TRUE(label.text().isEmpty() || label.text().endsWith(QChar(0x2026)))
                << label.text().toStdString();
        }
    }
    // A new text is fitted to the width the label has.
    label.resize(whole / 2, 20);
    // SetText refits at the current narrow width, so a short text shows whole with no tooltip.
    label.SetText(QStringLiteral("Short"));
    EXPECT_EQ(label.text(), "Short");
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(ElidedLabel, WrappedItShowsTheWholeTextOverTheLinesItNeeds) {
    const QString text = QStringLiteral("All required Future Logs are available");
    uElidedLabel label(text);
    label.show();
    const int whole = label.fontMetrics().horizontalAdvance(text);
    label.resize(whole / 2, 20);
    ASSERT_TRUE(label.IsCut());
    label.SetWrapped(true);
    EXPECT_FALSE(label.IsCut());
    EXPECT_TRUE(label.toolTip().isEmpty());
    // heightForWidth must allow at least two font lines when the width is about half the whole
    // text.
    EXPECT_GE(label.heightForWidth(whole / 2 + 10), 2 * label.fontMetrics().height())
        << "two lines at half the width";
    EXPECT_GE(label.WholeWidth(), whole);
    label.SetWrapped(false);
    EXPECT_TRUE(label.IsCut()) << "back on one line, cut again";
}

} // namespace
