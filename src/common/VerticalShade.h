#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// A picture shaded from one colour at the top to another at the bottom, exactly as a linear
// gradient over its height paints it. Each row is one colour, so the gradient is painted down a
// single column and every row filled from it: a start-up picture costs a fraction of a
// millisecond instead of a gradient worked out for every pixel.
namespace VerticalShade {

QImage Paint(const QSize& size, const QColor& top, const QColor& bottom);

} // namespace VerticalShade
