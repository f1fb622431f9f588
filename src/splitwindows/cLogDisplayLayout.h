#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <cstdint>

class cSplit;
class cSplits;

// What a split's log display shows: one block per break time, from the display break time
// down to the bottom of the picture, each as tall as the largest break at that time over all
// splits so that the split windows line up. All positions are twips.
namespace LogDisplay {

enum class BlockState {
    Mismatch, // the break is missing from this split, or its length differs from the others'
    Playing,  // the current break while the log plays or is paused
    Current,
    Normal,
};

struct Row {
    QString Title; // fitted to the width it is given
    QString Cart;
    QString LengthText;
    bool NoAudio = false; // shown on a shaded backdrop
    int Top = 0;          // of the cart and the length
    int TitleX = 0;
    int TitleTop = 0; // the row's own, or the line under it in a narrow window
    int Bottom = 0;   // where the line under the item runs

    bool operator==(const Row&) const = default;
};

struct Block {
    float BreakTime = 0.0f;
    std::int16_t BreakIndex = 0; // in this split; 0 when this split lacks the break
    BlockState State = BlockState::Normal;
    int Top = 0;
    int Height = 0;
    int StartY = 0;   // top of the first row
    int EndY = 0;     // bottom of the block
    int RowCount = 0; // rows of the largest break, this split's or not
    QString TimeText; // "hh:mm"
    QList<Row> Rows;  // this split's items that start inside the picture
    int TotalsTop = 0;
    int LineLeft = 0;  // where the lines under the items and above the totals start
    QString TotalText; // "--:--" without audio

    bool operator==(const Block&) const = default;
};

struct Picture {
    int ScaleWidth = 0;
    int ScaleHeight = 0;
    QFont Font;
    bool LargeFont = false;
};

// The font of the log display: Arial bold, 16 points with the large font, else 10.
QFont LogFont(bool largeFont);
// Row height: the height of "W" in the font.
int RowHeight(const QFont& font);
int TextWidth(const QFont& font, const QString& text);

// A picture too narrow to give a title its room beside the cart and the length gives each item
// two lines: the cart and the length, then the title across the whole width.
bool TwoLineItems(int scaleWidth, const QFont& font);

// The height of a picture that shows a break of one item whole, from the picture's top.
int OneBreakHeight(int scaleWidth, const QFont& font);

// The blocks from the first break at or after displayBreakTime (-1: the day's first), of the
// splits that hold the split's day.
QList<Block> Build(cSplits& splits, cSplit& split, float displayBreakTime, const Picture& picture);

// The block whose rows or totals hold Y (from its first row to its bottom); 0 when none.
// Blocks count from 1.
int FindBreakBlock(const QList<Block>& blocks, double y);

// Length texts: item lengths "m:ss", break totals "mm:ss".
QString ItemLengthText(double seconds);
QString TotalLengthText(double seconds);

} // namespace LogDisplay
