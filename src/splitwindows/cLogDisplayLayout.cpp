/*
 * Lays out a split's log display in twips. Build walks the break times of the split's day across
 * all splits, starting at the display break time, and makes one block per time. A block's height
 * comes from the largest break at that time, so every split window lines up. Its rows, length
 * texts and totals come from this split's own break, which may be shorter or absent.
 * FindBreakBlock maps a vertical position back to a block.
 */
#include "cLogDisplayLayout.h"

#include "IDateTimeUtility.h"
#include "IGeneralUtility.h"
#include "PlayerCodes.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace LogDisplay {

namespace {

const QString kTimeStretchCart = QStringLiteral("TSTRETCH");
constexpr int kTwips = IGeneralUtility::kTwipsPerPixel;
constexpr int kFirstBlockY = 30;
constexpr int kBlockGap = 60;
constexpr int kTitleX = 1000;
constexpr int kNarrowTitleX = 120;
constexpr int kRightMargin = 120;
// Room for a title of some twenty letters.
constexpr int kMinimumTitleWidth = 2700;

// Whole twips, halves to even as the display's own arithmetic rounds.
int whole(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Sums compared in single precision, as the stored lengths are.
bool outside(float value, float reference, float threshold) {
    const float below = reference - threshold;
    const float above = reference + threshold;
    return value < below || value > above;
}

// It is a mismatch when this split lacks the break (index below 1), or when its length lies above
// the shortest of all splits' lengths plus the threshold or below the longest less it. With
// shortest 30, longest 32 and threshold 1, a length of 31 passes, while 30 fails because 32 − 1 is
// above it. items is filled only for a valid index, and it is what Build lists.
bool isMismatch(cSplits& splits, cSplit& split, float breakTime, std::int16_t index,
                LogItemsPtr& items) {
    float shortest = 0.0f;
    float longest = 0.0f;
    splits.GetBreakLengths(
        IDateTimeUtility::DayTimeToSD(split.GetCurrentBreakDate().Day, breakTime), shortest,
        longest);
    if (index < 1)
        return true;
    items = split.GetBreak(index, 1, true);
    const float length = items ? items->TotalLength(true) : 0.0f;
    const float threshold = splits.Settings().BreakLengthMismatchThreshold();
    const float above = shortest + threshold;
    const float below = longest - threshold;
    return length > above || below > length;
}

// A mismatch decides the state whatever the time. Otherwise only the break whose time equals the
// split's current break seconds is Playing or Current, and it is Playing while the log status is
// playing or paused.
BlockState stateOf(cSplits& splits, cSplit& split, float breakTime, bool mismatch) {
    if (mismatch)
        return BlockState::Mismatch;
    if (breakTime != split.GetCurrentBreakDate().Seconds)
        return BlockState::Normal;
    const int status = splits.LogStatus();
    return status == PlayerCodes::kStatusPlaying || status == PlayerCodes::kStatusPaused
               ? BlockState::Playing
               : BlockState::Current;
}

} // namespace

QFont LogFont(bool largeFont) {
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSize(largeFont ? 16 : 10);
    return font;
}

int RowHeight(const QFont& font) {
    return QFontMetrics(font).height() * kTwips;
}

int TextWidth(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text) * kTwips;
}

QString ItemLengthText(double seconds) {
    return IDateTimeUtility::SecondsToText(seconds, IDateTimeUtility::fmtDuration);
}

QString TotalLengthText(double seconds) {
    return IDateTimeUtility::SecondsToText(seconds, IDateTimeUtility::fmtMinSec);
}

// Room left for the title once the cart column (measured as five zeros), 1250 twips for the length
// and the title's left edge are taken off. Width 6000 with a 600-twip cart column leaves 3150, so
// one line; at 5500 only 2650 remain, below 2700, so two lines.
bool TwoLineItems(int scaleWidth, const QFont& font) {
    return scaleWidth - TextWidth(font, QStringLiteral("00000")) - 1250 - kTitleX <
           kMinimumTitleWidth;
}

namespace {

// A block's height for its items: each of them a line or two, and the totals row.
int blockHeight(int items, int linesPerItem, int rowHeight) {
    // Three one-line items at a row height of 240 give (3 + 1) × 240 + 90 = 1050 twips.
    return whole((items * linesPerItem + 1) * double(rowHeight) + 90);
}

} // namespace

int OneBreakHeight(int scaleWidth, const QFont& font) {
    const int lines = TwoLineItems(scaleWidth, font) ? 2 : 1;
    return kFirstBlockY + blockHeight(1, lines, RowHeight(font));
}

QList<Block> Build(cSplits& splits, cSplit& split, float displayBreakTime, const Picture& picture) {
    QList<Block> blocks;
    const cSettings& settings = splits.Settings();
    const float audioThreshold = settings.AudioLengthMismatchThreshold();
    const int rowHeight = RowHeight(picture.Font);
    const int width = picture.ScaleWidth;
    const bool twoLines = TwoLineItems(width, picture.Font);
    const int linesPerItem = twoLines ? 2 : 1;
    const int titleX = twoLines ? kNarrowTitleX : kTitleX;

    // A split that holds another day (one cued on before the others, or one whose new day could
    // not be read) has nothing of this day to show or to line up with.
    const std::int32_t day = split.GetCurrentBreakDate().Day;
    double y = kFirstBlockY;
    // A negative time means no further break that day and ends the walk.
    float t = splits.GetFirstBreakTimeByTime(displayBreakTime, day);
    while (t >= 0.0f) {
        const LogItemsPtr largest = splits.GetLargestBreak(t, day);
        if (!largest)
            break;
        // The largest break's count sets the height, so a shorter break of this split leaves blank
        // rows below its own.
        const int n = largest->Count();
        const std::int16_t index = split.GetBreakIndexByTime(t);
        LogItemsPtr items;
        const bool mismatch = isMismatch(splits, split, t, index, items);

        Block block;
        block.BreakTime = t;
        block.BreakIndex = index;
        block.State = stateOf(splits, split, t, mismatch);
        block.Top = whole(y);
        block.Height = blockHeight(n, linesPerItem, rowHeight);
        block.RowCount = n;
        block.LineLeft = titleX;
        const int y0 = block.Top + 30;
        block.StartY = y0;
        block.EndY = y0;
        block.TimeText =
            IDateTimeUtility::SecondsToText(t, IDateTimeUtility::fmtHundredths).left(5);

        float scheduledTotal = 0.0f;
        float audioTotal = 0.0f;
        const int count = items ? items->Count() : 0;
        for (int i = 1; i <= count; ++i) {
            const LogItemPtr item = items->Item(i);
            Row row;
            // With y0 = 1000, row height 240 and two lines per item, the second item gets Top
            // 1480, TitleTop 1720 and Bottom 1960. With one line, TitleTop equals Top.
            const int firstLine = (i - 1) * linesPerItem;
            row.Top = whole(y0 + firstLine * double(rowHeight));
            row.TitleTop = whole(y0 + (firstLine + linesPerItem - 1) * double(rowHeight));
            row.TitleX = titleX;
            row.Bottom = whole(y0 + (firstLine + linesPerItem) * double(rowHeight));
            row.Cart = item->CartReference();
            // Only rows that start inside the picture are drawn: a break of thousands of items
            // would otherwise be measured whole at every redraw.
            const bool shown = row.Top < picture.ScaleHeight;
            if (shown) {
                QString title = item->Title().trimmed();
                if (title.isEmpty() && item->HDItem())
                    title = item->HDItem()->Title();
                // Two-line rows give the title the whole width after its narrow left edge.
                // One-line rows give it what the actual cart text and the length column leave.
                const double titleWidth =
                    twoLines ? width - titleX - kRightMargin
                             : width - TextWidth(picture.Font, row.Cart) - 1250.0 - kTitleX;
                row.Title = IGeneralUtility::FitTextToWidth(picture.Font, title, whole(titleWidth));
            }
            // The stretch item's length replaces the scheduled total gathered so far rather than
            // adding to it, and it adds nothing to the audio total.
            const bool stretch = row.Cart == kTimeStretchCart;
            if (stretch) {
                row.LengthText = ItemLengthText(item->TimeStretchLength());
                scheduledTotal = item->TimeStretchLength();
            } else if (item->AudioLength() > 0.0f) {
                row.LengthText = ItemLengthText(item->Length());
                // When the audio differs from the scheduled length by more than the audio
                // threshold, the audio length is shown in brackets before it.
                if (outside(item->AudioLength(), item->Length(), audioThreshold))
                    row.LengthText = QLatin1Char('(') +
                                     ItemLengthText(item->AudioLength()).trimmed() +
                                     QStringLiteral(") ") + row.LengthText;
                scheduledTotal += item->Length();
                audioTotal += item->AudioLength();
            } else {
                // An item without audio counts in neither total; its length is bracketed, or "(X)"
                // when it has none.
                row.NoAudio = true;
                row.LengthText =
                    item->Length() > 0.0f
                        ? QLatin1Char('(') + ItemLengthText(item->Length()) + QLatin1Char(')')
                        : QStringLiteral("(X)");
            }
            if (shown)
                block.Rows.append(row);
            block.EndY = row.Bottom;
        }

        // Totals sit under the largest break's rows, not this split's, so they line up across
        // windows.
        block.TotalsTop = whole(n * linesPerItem * double(rowHeight) + block.Top + 30);
        // No audio at all shows dashes. With time-stretched log items and a scheduled total, the
        // scheduled total is shown, bracketing the audio total before it when they differ by more
        // than the threshold. Otherwise the audio total is shown.
        if (audioTotal <= 0.0f) {
            block.TotalText = QStringLiteral("--:--");
        } else if (settings.TimeStretchLogItems() && scheduledTotal > 0.0f) {
            block.TotalText = TotalLengthText(scheduledTotal);
            if (outside(audioTotal, scheduledTotal, audioThreshold))
                block.TotalText = QLatin1Char('(') + ItemLengthText(audioTotal).trimmed() +
                                  QStringLiteral(") ") + block.TotalText;
        } else {
            block.TotalText = TotalLengthText(audioTotal);
        }
        block.EndY = block.Top + block.Height;
        blocks.append(block);

        // Stepping 0.01 past the time keeps the lookup, which finds the first break at or after
        // its time, from returning the same break.
        t = splits.GetFirstBreakTimeByTime(t + 0.01f, day);
        y = block.Top + block.Height + kBlockGap;
        // A further block starts only when its top is no lower than 60 twips above the picture's
        // bottom.
        if (y > picture.ScaleHeight - 60)
            break;
    }
    return blocks;
}

// Returns the first block whose span, from the first row to the bottom inclusive, holds y. The 30
// twips above a block's first row and the gaps between blocks give 0.
int FindBreakBlock(const QList<Block>& blocks, double y) {
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].StartY <= y && y <= blocks[i].EndY)
            return static_cast<int>(i + 1);
    }
    return 0;
}

} // namespace LogDisplay
