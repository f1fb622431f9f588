/*
 * Draws one item as a framed box of up to three text lines: reference, trimmed title and length.
 * When the picture display is on, a square style icon sits at the left. SetItem and
 * SetPictureDisplay only store their value and schedule a repaint. paintEvent then asks Lines and
 * PictureRect what to draw, so callers that inspect the display get exactly what is painted.
 */
#include "uHDItem.h"

#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

constexpr int kMargin = 4;

} // namespace

QString uHDItem::LengthText(const IHDItem& item) {
    // Whether the length is unknown comes from AudioLength; the shown figure comes from GetLength,
    // rounded to whole seconds with a negative value counted as zero: 125.4 gives 125, shown as
    // "2:05".
    if (item.AudioLength() < 0)
        return QStringLiteral("--:--");
    const long seconds = std::lround(std::max(0.0f, item.GetLength()));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

uHDItem::uHDItem(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void uHDItem::SetItem(HDItemPtr item) {
    m_item = std::move(item);
    update();
}

void uHDItem::SetPictureDisplay(bool display) {
    if (display == m_pictureDisplay)
        return;
    m_pictureDisplay = display;
    update();
}

QStringList uHDItem::Lines() const {
    if (!m_item || m_item->Reference().isEmpty())
        return {};
    return {m_item->Reference(), m_item->Title().trimmed(), LengthText(*m_item)};
}

QRect uHDItem::PictureRect() const {
    if (!m_pictureDisplay)
        return {};
    // The picture is a square as tall as the widget less both margins, so it grows with the
    // widget's height and never goes negative.
    const int side = std::max(0, height() - 2 * kMargin);
    return {kMargin, kMargin, side, side};
}

QSize uHDItem::sizeHint() const {
    return {240, 3 * fontMetrics().lineSpacing() + 2 * kMargin};
}

void uHDItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // The frame is drawn before the empty check, so a display with no item still shows its border.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QStringList lines = Lines();
    if (lines.isEmpty())
        return;
    QRect text = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QRect picture = PictureRect();
    if (!picture.isEmpty()) {
        style()->standardIcon(QStyle::SP_MediaVolume).paint(&painter, picture);
        text.setLeft(picture.right() + 1 + kMargin);
    }
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const int lineHeight = fontMetrics().lineSpacing();
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(text.left(), text.top() + i * lineHeight, text.width(), lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(lines[i], Qt::ElideRight, line.width()));
    }
}
