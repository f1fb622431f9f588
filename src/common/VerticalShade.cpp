/*
 * Paints the gradient into a one-pixel-wide column image and reads each pixel back as its row's
 * colour.
 */
#include "VerticalShade.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace VerticalShade {

QList<QRgb> Rows(int height, const QColor& top, const QColor& bottom) {
    QImage column(1, height, QImage::Format_RGB32);
    {
        QPainter painter(&column);
        QLinearGradient shade(0, 0, 0, height);
        shade.setColorAt(0, top);
        shade.setColorAt(1, bottom);
        painter.fillRect(column.rect(), shade);
    }
    QList<QRgb> rows;
    rows.reserve(height);
    for (int y = 0; y < height; ++y)
        rows.append(column.pixel(0, y));
    return rows;
}

} // namespace VerticalShade
