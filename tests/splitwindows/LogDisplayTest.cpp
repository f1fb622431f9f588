#include "SplitWindowFixture.h"
#include "uLogPicture.h"

namespace {

using LogDisplay::BlockState;

class LogDisplayTest : public SplitWindowFixture {
protected:
    void SetUp() override {
        SplitWindowFixture::SetUp();
        store.carts.insert("1015", {"Fifteen", 15});
        store.carts.insert("1030", {"Thirty", 30});
        store.carts.insert("1060", {"Sixty", 60});
    }
    static int rowHeight() { return LogDisplay::RowHeight(LogDisplay::LogFont(false)); }
    void setThresholds() {
        splits.Settings().SetBreakLengthMismatchThreshold(0.5f);
        splits.Settings().SetAudioLengthMismatchThreshold(0.5f);
    }
};

TEST_F(LogDisplayTest, BlocksAreAsTallAsTheLargestBreakOverAllSplits) {
    setThresholds();
    loadSplits(
        {{line("10:00:00", "A", "1030", "A one", 30), line("10:00:00", "A", "1030", "A two", 30)},
         {line("10:00:00", "B", "1015", "B", 15), line("10:00:00", "B", "1015", "B", 15),
          line("10:00:00", "B", "1015", "B", 15), line("10:00:00", "B", "1015", "B", 15)}});
    const int r = rowHeight();
    for (int n : {1, 2}) {
        window(n).UpdateLogDisplay(true);
        const auto& blocks = window(n).BreakBlocks();
        ASSERT_EQ(blocks.size(), 1) << n;
        EXPECT_EQ(blocks[0].RowCount, 4) << n;
        EXPECT_EQ(blocks[0].Top, 30);
        EXPECT_EQ(blocks[0].Height, 5 * r + 90) << n;
        EXPECT_EQ(blocks[0].StartY, 60);
        EXPECT_EQ(blocks[0].EndY, 30 + 5 * r + 90);
        EXPECT_EQ(blocks[0].TotalsTop, 4 * r + 60) << "under the fourth row in both windows";
        EXPECT_EQ(blocks[0].State, BlockState::Current) << "both splits last 60 s";
    }
    EXPECT_EQ(window(1).BreakBlocks()[0].Rows.size(), 2);
    EXPECT_EQ(window(1).BreakBlocks()[0].Rows[1].Top, 60 + r);
    EXPECT_EQ(window(1).BreakBlocks()[0].TotalText, "01:00");
}

// A cue of another day (File > Jump To Date/Time) shows in every window only the breaks of that
// day: none that a split cued after this window's own still held of the day before, and every
// block as tall as the largest break of the new day over all splits.
TEST_F(LogDisplayTest, ACueOfAnotherDayShowsOnlyThatDaysBreaks) {
    setThresholds();
    loadSplits({{line("06:03:00", "A", "1030", "", 30), line("06:06:00", "A", "1030", "", 30)},
                {line("06:03:00", "B", "1030", "", 30), line("06:06:00", "B", "1030", "", 30)}});
    const std::int32_t tomorrow = logDay() + 1;
    writeLines(split(1).GetDestLogFileName(tomorrow, false),
               {line("06:00:00", "A", "1030", "", 30), line("06:30:00", "A", "1030", "", 30)});
    writeLines(split(2).GetDestLogFileName(tomorrow, false),
               {line("06:00:00", "B", "1015", "", 15), line("06:00:00", "B", "1015", "", 15),
                line("06:30:00", "B", "1030", "", 30)});
    for (int n : {1, 2})
        window(n).UpdateLogDisplay(true);

    ASSERT_TRUE(splits.BreakCueSD({tomorrow, 0.0f}, false, true, false, true, 0, false));
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(split(n).GetCurrentBreakDate().Day, tomorrow);
        const auto& blocks = window(n).BreakBlocks();
        ASSERT_EQ(blocks.size(), 2);
        EXPECT_EQ(blocks[0].TimeText, "06:00");
        EXPECT_EQ(blocks[1].TimeText, "06:30");
        EXPECT_EQ(blocks[0].RowCount, 2) << "split 2's two adverts of the new day";
        EXPECT_EQ(blocks[0].State, BlockState::Current);
        EXPECT_EQ(blocks[1].State, BlockState::Normal);
    }

    // A split whose own day moves on by itself (as its settings dialog cues it) shows that day,
    // not the other split's breaks of the day it left.
    ASSERT_TRUE(split(2).BreakCueSD({logDay(), 0.0f}, false, true, false));
    window(2).UpdateLogDisplay(true);
    window(1).UpdateLogDisplay(false);
    QStringList shown;
    for (const auto& block : window(1).BreakBlocks())
        shown << block.TimeText;
    EXPECT_EQ(shown, (QStringList{"06:00", "06:30"}));
    shown.clear();
    for (const auto& block : window(2).BreakBlocks())
        shown << block.TimeText;
    EXPECT_EQ(shown, (QStringList{"06:03", "06:06"}));
}

// A jump to a day for which a split has no log leaves its window empty: no block of the day it
// left, its caption without a date, and a right click there opens no menu.
TEST_F(LogDisplayTest, ADayWithoutALogShowsNothingOfTheDayBeforeAndOffersNoMenu) {
    loadSplits({{line("06:03:00", "A", "1030", "", 30), line("06:06:00", "A", "1030", "", 30)},
                {line("06:03:00", "B", "1030", "", 30), line("06:06:00", "B", "1030", "", 30)}});
    split(1).SetSplitName("North");
    split(2).SetSplitName("South");
    const std::int32_t tomorrow = logDay() + 1;
    writeLines(split(1).GetDestLogFileName(tomorrow, false),
               {line("06:00:00", "A", "1030", "", 30)});
    for (int n : {1, 2})
        window(n).UpdateLogDisplay(true);
    ASSERT_EQ(window(2).BreakBlocks().size(), 2);
    const double onTheFirstBlock = window(2).BreakBlocks()[0].StartY + 5.0;

    ASSERT_TRUE(splits.BreakCueSD({tomorrow, 0.0f}, false, true, false, true, 0, false));
    ASSERT_FALSE(split(2).HasLogItems());
    EXPECT_EQ(window(1).BreakBlocks().size(), 1);
    EXPECT_TRUE(window(1).SplitNameCaption().startsWith("North : "));
    EXPECT_TRUE(window(2).BreakBlocks().isEmpty());
    EXPECT_EQ(window(2).SplitNameCaption(), "South");
    window(2).LogMouseDown(Qt::RightButton, onTheFirstBlock, {});
    EXPECT_TRUE(host.menus.isEmpty()) << "no menu for a break the split does not hold";
    EXPECT_FALSE(window(2).LogDragOver("!BWHardDiskItem Reference=1030", onTheFirstBlock, 2));
}

TEST_F(LogDisplayTest, BlockColoursFollowTheBreakState) {
    setThresholds();
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("10:00:00", "A", "1030", "", 30),
                 line("11:00:00", "A", "1030", "", 30), line("12:00:00", "A", "1030", "", 30)},
                {line("10:00:00", "B", "1060", "", 60), line("11:00:00", "B", "1060", "", 60),
                 line("12:00:00", "B", "1030", "", 30), line("13:00:00", "B", "1030", "", 30)}});
    window(1).UpdateLogDisplay(true);
    struct Row {
        const char* time;
        BlockState state;
        int breakIndex;
        const char* total;
    };
    const Row rows[] = {
        {"10:00", BlockState::Current, 1, "01:00"},
        {"11:00", BlockState::Mismatch, 2, "00:30"}, // 30 s here, 60 s in split 2
        {"12:00", BlockState::Normal, 3, "00:30"},
        {"13:00", BlockState::Mismatch, 0, "--:--"}, // missing from this split
    };
    const auto& blocks = window(1).BreakBlocks();
    ASSERT_EQ(blocks.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(blocks[i].TimeText, rows[i].time);
        EXPECT_EQ(blocks[i].State, rows[i].state) << rows[i].time;
        EXPECT_EQ(blocks[i].BreakIndex, rows[i].breakIndex) << rows[i].time;
        EXPECT_EQ(blocks[i].TotalText, rows[i].total) << rows[i].time;
    }
    EXPECT_TRUE(blocks[3].Rows.isEmpty()) << "the missing break keeps its rows empty";

    // While the log plays the current break turns green; a mismatch stays red even then.
    players.player(split(1).LogPlayer()).status = PlayerCodes::kStatusPlaying;
    window(1).UpdateLogDisplay(false);
    EXPECT_EQ(window(1).BreakBlocks()[0].State, BlockState::Playing);
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 39600}, true, true, false));
    window(1).UpdateLogDisplay(true);
    EXPECT_EQ(window(1).BreakBlocks()[0].TimeText, "11:00") << "jumped to the current break";
    EXPECT_EQ(window(1).BreakBlocks()[0].State, BlockState::Mismatch);

    // The panels are drawn in the renderers' colours: the red one for a mismatch.
    const QImage& image = window(1).LogPicture()->Image();
    const int y = window(1).BreakBlocks()[0].Top / 15 + 3;
    const QColor panel = image.pixelColor(image.width() / 2, y);
    EXPECT_GT(panel.red(), panel.green()) << "a reddish panel";
}

TEST_F(LogDisplayTest, ItemLengthsAndTotals) {
    setThresholds();
    loadSplits(
        {{line("10:00:00", "A", "1030", "Same", 30), line("10:00:00", "A", "1030", "", 33),
          line("10:00:00", "A", "9999", "Unknown", 20), line("10:00:00", "A", "9998", "None", 0),
          line("10:00:00", "A", "TSTRETCH", "", 62)}});
    window(1).UpdateLogDisplay(true);
    const auto& rows = window(1).BreakBlocks()[0].Rows;
    ASSERT_EQ(rows.size(), 5);
    const struct {
        const char* title;
        const char* length;
        bool noAudio;
    } expected[] = {
        {"Same", "0:30", false},
        {"Thirty", "(0:30) 0:33", false}, // no title of its own: its cart's; audio differs
        {"Unknown", "(0:20)", true},
        {"None", "(X)", true},
        {"", "1:02", false},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i].Title, expected[i].title) << i;
        EXPECT_EQ(rows[i].LengthText, expected[i].length) << i;
        EXPECT_EQ(rows[i].NoAudio, expected[i].noAudio) << i;
    }
    EXPECT_EQ(window(1).BreakBlocks()[0].TotalText, "01:00") << "the audio total";

    splits.Settings().SetTimeStretchLogItems(true);
    window(1).UpdateLogDisplay(false);
    EXPECT_EQ(window(1).BreakBlocks()[0].TotalText, "(1:00) 01:02")
        << "the stretch target, with the audio total that differs from it";
}

// The display is asked again on every cue and player event: with nothing changed the picture
// is left alone (its image is not touched, so nothing is repainted); a mark inverted on it, or a
// change of what it shows, draws it afresh.
TEST_F(LogDisplayTest, ThePictureIsDrawnAgainOnlyWhenWhatItShowsChanges) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)}});
    uLogPicture& picture = *window(1).LogPicture();
    window(1).UpdateLogDisplay(true);
    const QImage clean = picture.Image().copy();
    const qint64 drawn = picture.Image().cacheKey();
    window(1).UpdateLogDisplay(false);
    window(1).UpdateLogDisplay(true);
    EXPECT_EQ(picture.Image().cacheKey(), drawn) << "nothing changed, nothing drawn";

    window(1).LogPicture()->InvertBox(15, 60, 600, 600);
    ASSERT_NE(picture.Image(), clean);
    window(1).UpdateLogDisplay(false);
    EXPECT_EQ(picture.Image(), clean) << "the inverted mark is gone";

    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 39600}, true, true, false));
    const qint64 beforeCue = picture.Image().cacheKey();
    window(1).UpdateLogDisplay(true);
    EXPECT_NE(picture.Image().cacheKey(), beforeCue);
    EXPECT_EQ(window(1).BreakBlocks()[0].TimeText, "11:00");
}

// A window laid out and cued several times before it is painted draws its picture when it is
// painted or looked at; a mark inverted on it before then lands on what it shows.
TEST_F(LogDisplayTest, AMarkOnAPictureNotYetDrawnLandsOnWhatItShows) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)}});
    uLogPicture& picture = *window(1).LogPicture();
    window(1).UpdateLogDisplay(true);
    const QImage ten = picture.Image().copy();

    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 39600}, true, true, false));
    window(1).UpdateLogDisplay(true);
    picture.InvertBox(15, 60, 600, 600);
    const QImage marked = picture.Image().copy();
    picture.InvertBox(15, 60, 600, 600);
    const QImage unmarked = picture.Image().copy();
    EXPECT_NE(unmarked, ten) << "the picture shows the 11:00 break";
    EXPECT_NE(marked, unmarked);
    window(1).UpdateLogDisplay(false);
    EXPECT_EQ(picture.Image(), unmarked) << "inverted twice, the picture is as drawn";
}

TEST_F(LogDisplayTest, HitTestFindsBlocksFromTheirFirstRowToTheirBottom) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)}});
    window(1).UpdateLogDisplay(true);
    const auto& blocks = window(1).BreakBlocks();
    ASSERT_GE(blocks.size(), 2);
    const struct {
        const char* where;
        double y;
        int block;
    } cases[] = {
        {"top of the picture", 0, 0},
        {"above the first row", blocks[0].StartY - 1.0, 0},
        {"first row", double(blocks[0].StartY), 1},
        {"bottom of the first block", double(blocks[0].EndY), 1},
        {"gap between blocks", blocks[0].EndY + 45.0, 0},
        {"second block", blocks[1].StartY + 10.0, 2},
        {"below every block", blocks.back().EndY + 1.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window(1).FindBreakBlock(c.y), c.block) << c.where;
}

TEST_F(LogDisplayTest, ColumnStartsAtTheDisplayTimeAndStopsAtThePictureBottom) {
    QStringList lines;
    for (int hour = 6; hour < 20; ++hour)
        lines.append(line(qPrintable(QString("%1:00:00").arg(hour, 2, 10, QChar('0'))), "A", "1030",
                          "", 30));
    loadSplits({lines}, QSize(400, 300));
    window(1).DisplayBreak(15 * 3600 - 1);
    ASSERT_FALSE(window(1).BreakBlocks().isEmpty());
    EXPECT_EQ(window(1).BreakBlocks()[0].TimeText, "15:00") << "the first break at or after";
    window(1).DisplayBreak(-1);
    EXPECT_EQ(window(1).DisplayBreakTime(), -1);
    EXPECT_EQ(window(1).BreakBlocks()[0].TimeText, "15:00") << "a negative time draws nothing";
    window(1).UpdateLogDisplay(false);
    EXPECT_EQ(window(1).BreakBlocks()[0].TimeText, "06:00") << "-1 starts at the day's first";
    const int bottom = window(1).LogPicture()->ScaleHeight() - 60;
    const auto& blocks = window(1).BreakBlocks();
    EXPECT_LT(blocks.size(), 14);
    for (qsizetype i = 1; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i].Top, bottom) << "no block starts below the picture";

    // A picture too short for one block still shows the first (the window's own least size
    // leaves room for one).
    const LogDisplay::Picture shortPicture{6000, 120, LogDisplay::LogFont(false), false};
    EXPECT_EQ(LogDisplay::Build(splits, split(1), -1, shortPicture).size(), 1);
}

// A break far taller than the picture (a malformed export can hold thousands of items at one
// time) lays out only the rows that start inside the picture, and still totals every item.
TEST_F(LogDisplayTest, ABreakTallerThanThePictureLaysOutOnlyTheRowsItShows) {
    QStringList lines;
    for (int i = 0; i < 500; ++i)
        lines.append(line("10:00:00", "A", "1030", qPrintable(QString("Advert %1").arg(i)), 30));
    loadSplits({lines}, QSize(400, 300));
    window(1).UpdateLogDisplay(true);
    const auto& blocks = window(1).BreakBlocks();
    ASSERT_EQ(blocks.size(), 1);
    const int height = window(1).LogPicture()->ScaleHeight();
    const auto& rows = blocks[0].Rows;
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(rows.size(), 500);
    EXPECT_LT(rows.last().Top, height);
    EXPECT_GE(rows.last().Top + rowHeight(), height) << "every row that starts inside is there";
    EXPECT_EQ(rows.last().Title, QString("Advert %1").arg(rows.size() - 1));
    EXPECT_EQ(blocks[0].RowCount, 500);
    EXPECT_EQ(blocks[0].Height, 501 * rowHeight() + 90);
    EXPECT_EQ(blocks[0].TotalText, "250:00") << "500 items of 30 s";
}

} // namespace
