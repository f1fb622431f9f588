#include "ClockSeconds.h"

#include "ClockGlyphs.h"

#include <QPainter>
#include <QString>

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
    m_frames = QImage();
    if (!glyphs.FixedPlaces() || text.size() != kSecondsIndex + 2 || look.Size.isEmpty())
        return false;
    const QRectF face(QPointF(0, 0), look.Size);
    const int left = int(std::floor(glyphs.Left(face, text, kSecondsIndex)));
    m_area = QRect(left, 0, look.Size.width() - left, look.Size.height());
    QImage frames(m_area.width(), m_area.height() * kSeconds, look.Format);
    if (m_area.isEmpty() || frames.isNull() || frames.depth() % 8 != 0)
        return false;
    QPainter painter(&frames);
    QString time = text;
    for (int second = 0; second < kSeconds; ++second) {
        const QRect frame(0, second * m_area.height(), m_area.width(), m_area.height());
        painter.resetTransform();
        painter.setClipRect(frame);
        painter.translate(frame.topLeft() - m_area.topLeft());
        painter.fillRect(face, look.Face);
        painter.setPen(look.Text);
        time[kSecondsIndex] = QLatin1Char(char('0' + second / 10));
        time[kSecondsIndex + 1] = QLatin1Char(char('0' + second % 10));
        glyphs.Draw(painter, face, time);
    }
    painter.end();
    m_frames = frames;
    m_look = look;
    return true;
}

bool ClockSeconds::Copy(int second, QImage& image, const QPoint& at) const {
    const QRect target(at, m_area.size());
    if (m_frames.isNull() || second < 0 || second >= kSeconds ||
        image.format() != m_frames.format() || !image.rect().contains(target))
        return false;
    const int pixelBytes = image.depth() / 8;
    const qsizetype rowBytes = image.bytesPerLine();
    uchar* to = image.bits() + target.top() * rowBytes + target.left() * pixelBytes;
    const uchar* from = m_frames.constScanLine(second * target.height());
    for (int row = 0; row < target.height(); ++row) {
        std::memcpy(to, from, std::size_t(target.width()) * pixelBytes);
        to += rowBytes;
        from += m_frames.bytesPerLine();
    }
    return true;
}
