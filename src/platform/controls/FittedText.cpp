/*
 * Chooses a size for text by trying the given font first, then one pixel smaller at a time.
 */
#include "FittedText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRect>

namespace FittedText {

bool Fits(const QFont& font, const QSize& place, const QString& text, int flags) {
    const QRect room(QPoint(0, 0), place);
    const QRect needed = QFontMetrics(font).boundingRect(room, flags, text);
    return needed.width() <= room.width() && needed.height() <= room.height();
}

QFont Font(const QFont& font, const QSize& place, const QString& text, int flags) {
    if (text.isEmpty() || Fits(font, place, text, flags))
        return font;
    QFont smaller = font;
    for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= kSmallestPixels; --pixels) {
        smaller.setPixelSize(pixels);
        // At kSmallestPixels the font is returned whether or not the text fits. A font that is
        // already that small or smaller comes back unchanged.
        if (pixels == kSmallestPixels || Fits(smaller, place, text, flags))
            return smaller;
    }
    return font;
}

} // namespace FittedText
