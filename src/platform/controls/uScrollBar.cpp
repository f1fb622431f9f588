/*
 * A hand-drawn horizontal slider that maps a whole-number range onto the positions of a
 * fixed-width thumb. Every change of value goes through SetValue, whether it comes from the mouse,
 * the keys or the limit setters. SetValue clamps to the limits in whichever order they lie and
 * emits Change only when the value actually moves. ValueAt and ThumbRect map between value and
 * position in opposite directions, and both hold for a negative span.
 */
#include "uScrollBar.h"

#include "ColourValue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kThumbWidth = 12;
}

uScrollBar::uScrollBar(QWidget* parent) : QWidget(parent), m_colour(ColourValue::kButtonFace) {
    // Strong focus lets the keys handled in keyPressEvent reach the bar.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize uScrollBar::sizeHint() const {
    return {120, 21};
}

int uScrollBar::Clamped(int value) const {
    return std::clamp(value, std::min(m_lowerLimit, m_upperLimit),
                      std::max(m_lowerLimit, m_upperLimit));
}

void uScrollBar::SetLowerLimit(int limit) {
    m_lowerLimit = limit;
    // Setting the current value again clamps it into the new range, emitting Change if it had to
    // move.
    SetValue(m_value);
    update();
}

void uScrollBar::SetUpperLimit(int limit) {
    m_upperLimit = limit;
    SetValue(m_value);
    update();
}

void uScrollBar::SetValue(int value) {
    value = Clamped(value);
    if (value == m_value)
        return;
    m_value = value;
    update();
    emit Change();
}

void uScrollBar::SetColour(quint32 colour) {
    m_colour = colour;
    update();
}

int uScrollBar::ValueAt(int x) const {
    // The thumb's centre travels from half a thumb in from the left to half a thumb in
    // from the right.
    const int travel = width() - kThumbWidth;
    if (travel <= 0 || Span() == 0)
        return m_lowerLimit;
    // With width 112 and limits 0..100, travel is 100. x 56 gives (56-6)/100 = 0.5, so value 50; x
    // 0 gives -6, which is clamped to 0.
    const double fraction = double(x - kThumbWidth / 2) / travel;
    return Clamped(m_lowerLimit + int(std::lround(fraction * Span())));
}

QRect uScrollBar::ThumbRect() const {
    const int travel = std::max(0, width() - kThumbWidth);
    const double fraction = Span() == 0 ? 0.0 : double(m_value - m_lowerLimit) / Span();
    return {int(std::lround(fraction * travel)), 0, kThumbWidth, height()};
}

void uScrollBar::Step(int steps) {
    // When the lower limit is the larger one, a positive step must lower the value to move towards
    // the upper limit.
    SetValue(m_value + (Span() < 0 ? -steps : steps));
}

void uScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor trough = ColourValue::ToQColor(m_colour);
    painter.fillRect(rect(), trough);
    painter.setPen(trough.darker(140));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect thumb = ThumbRect();
    // The trough from the left edge to the thumb's centre is shaded darker as the filled part.
    painter.fillRect(QRect(0, 2, thumb.center().x(), height() - 4), trough.darker(112));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Button));
    painter.setPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Dark));
    painter.drawRoundedRect(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void uScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SetValue(ValueAt(event->position().toPoint().x()));
}

void uScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        SetValue(ValueAt(event->position().toPoint().x()));
}

void uScrollBar::keyPressEvent(QKeyEvent* event) {
    // A page is a tenth of the range, at least 1: limits 0..32767 page by 3276.
    const int largeStep = std::max(1, std::abs(Span()) / 10);
    // As a standard scroll bar: up and left move towards the lower limit.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        Step(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        Step(1);
        break;
    case Qt::Key_PageUp:
        Step(-largeStep);
        break;
    case Qt::Key_PageDown:
        Step(largeStep);
        break;
    case Qt::Key_Home:
        SetValue(m_lowerLimit);
        break;
    case Qt::Key_End:
        SetValue(m_upperLimit);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}
