/*
 * Renders all sixty seconds of a minute into one tall image, one frame per second. It then keeps
 * only the rectangle where the frames differ, so that a later second is shown by copying that
 * strip of rows. Draw must succeed before Area or Copy mean anything. DrawnFor tells a caller
 * whether the kept frames still match its look, and the look is stored only once every step has
 * succeeded.
 */
#include "ClockSeconds.h"

#include "ClockGlyphs.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kSeconds = 60;
// Where the seconds begin in a clock's "hh:mm:ss".
constexpr qsizetype kSecondsIndex = 6;
} // namespace

bool ClockSeconds::DrawnFor(const Look& look) const {
    return !m_frames.isNull() && m_look == look;
}

bool ClockSeconds::Draw(const Look& look, const ClockGlyphs& glyphs, const QString& text) {
    // Cleared first, so that any failure below leaves nothing kept and DrawnFor false.
    m_frames = QImage();
    if (!glyphs.FixedPlaces() || text.size() != kSecondsIndex + 2 || look.Size.isEmpty())
        return false;
    const QRectF face(QPointF(0, 0), look.Size);
    // Provided FixedPlaces holds, only the columns from where the seconds start to the face's
    // right edge can change.
    const int left = int(std::floor(glyphs.Left(face, text, kSecondsIndex)));
    const QRect column(left, 0, look.Size.width() - left, look.Size.height());
    QImage frames(column.width(), column.height() * kSeconds, look.Format);
    // The pixel comparison and copying below work in whole bytes per pixel.
    if (column.isEmpty() || frames.isNull() || frames.depth() % 8 != 0)
        return false;
    QPainter painter(&frames);
    QString time = text;
    for (int second = 0; second < kSeconds; ++second) {
        const QRect frame(0, second * column.height(), column.width(), column.height());
        painter.resetTransform();
        painter.setClipRect(frame);
        // Maps the face's column to the frame's left edge and the face's top to the frame's top.
        // Frame n therefore holds the column as drawn with second n.
        painter.translate(frame.topLeft() - column.topLeft());
        painter.fillRect(face, look.Face);
        painter.setPen(look.Text);
        time[kSecondsIndex] = QLatin1Char(char('0' + second / 10));
        time[kSecondsIndex + 1] = QLatin1Char(char('0' + second % 10));
        glyphs.Draw(painter, face, time);
    }
    // Painting must end before the pixels are read.
    painter.end();
    const QRect changing = changingPart(frames, column.height());
    if (changing.isEmpty())
        return false;
    // Moves the rectangle back into face coordinates for Area.
    m_area = changing.translated(column.topLeft());
    m_frames = QImage(changing.width(), changing.height() * kSeconds, look.Format);
    if (m_frames.isNull())
        return false;
    for (int second = 0; second < kSeconds; ++second)
        copyRows(frames, changing.translated(0, second * column.height()), m_frames,
                 QPoint(0, second * changing.height()));
    m_look = look;
    return true;
}

// Only the pixels that differ between two seconds need to reach the screen: the rows above and
// below the digits, a whole page of the window's picture each, stay as the last paint left them.
QRect ClockSeconds::changingPart(const QImage& frames, int frameHeight) {
    const int pixelBytes = frames.depth() / 8;
    int top = frameHeight;
    int bottom = -1;
    int left = frames.width();
    int right = -1;
    // Compares every row of frames 1 to 59 with the same row of frame 0, and grows a bounding box
    // around each differing pixel, in one frame's coordinates. If nothing differs, bottom stays -1
    // and the result is an empty rect.
    for (int y = frameHeight; y < frames.height(); ++y) {
        const uchar* line = frames.constScanLine(y);
        const uchar* first = frames.constScanLine(y % frameHeight);
        for (int x = 0; x < frames.width(); ++x) {
            const int at = x * pixelBytes;
            if (std::memcmp(line + at, first + at, std::size_t(pixelBytes)) == 0)
                continue;
            top = std::min(top, y % frameHeight);
            bottom = std::max(bottom, y % frameHeight);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void ClockSeconds::copyRows(const QImage& from, const QRect& part, QImage& to, const QPoint& at) {
    const int pixelBytes = to.depth() / 8;
    // Rows are copied one at a time because the two images' lines can have different byte lengths.
    uchar* target = to.bits() + at.y() * to.bytesPerLine() + at.x() * pixelBytes;
    const uchar* source = from.constScanLine(part.top()) + part.left() * pixelBytes;
    for (int row = 0; row < part.height(); ++row) {
        std::memcpy(target, source, std::size_t(part.width()) * pixelBytes);
        target += to.bytesPerLine();
        source += from.bytesPerLine();
    }
}

bool ClockSeconds::Copy(int second, QImage& image, const QPoint& at) const {
    const QRect target(at, m_area.size());
    if (m_frames.isNull() || second < 0 || second >= kSeconds ||
        image.format() != m_frames.format() || !image.rect().contains(target))
        return false;
    // Frame n of the compact image starts n area heights down.
    copyRows(m_frames, QRect(QPoint(0, second * target.height()), target.size()), image, at);
    return true;
}
