#include "VerticalShade.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace VerticalShade {

QImage Paint(const QSize& size, const QColor& top, const QColor& bottom) {
    QImage column(1, size.height(), QImage::Format_RGB32);
    {
        QPainter painter(&column);
        QLinearGradient shade(0, 0, 0, size.height());
        shade.setColorAt(0, top);
        shade.setColorAt(1, bottom);
        painter.fillRect(column.rect(), shade);
    }
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const auto colour = reinterpret_cast<const QRgb*>(column.constScanLine(y))[0];
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        std::fill(row, row + size.width(), colour);
    }
    return picture;
}

} // namespace VerticalShade
