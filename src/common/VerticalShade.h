#pragma once

#include <QColor>
#include <QList>
#include <QRgb>

// A shade from one colour at the top to another at the bottom, exactly as a linear gradient over
// the height paints it. Each row of it is one colour, so the gradient is worked out down a single
// column and a picture fills each row with its colour: no gradient worked out for every pixel,
// and no picture of its own to hold it.
namespace VerticalShade {

// The colour of each row, top first.
QList<QRgb> Rows(int height, const QColor& top, const QColor& bottom);

} // namespace VerticalShade
