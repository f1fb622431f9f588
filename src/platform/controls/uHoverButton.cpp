/*
 * A flat push button painted by hand: a rounded face in its back colour, then a picture, a caption
 * or both. Hover is tracked through enter and leave events (WA_Hover is set) and cleared when the
 * button is disabled. FaceColour and IsFramed turn that hover flag, the pressed, default and focus
 * states and the alternative style into a face shade and an optional frame. Setters repaint only
 * on a real change, and clicked is relayed as Click.
 */
#include "uHoverButton.h"

#include "ColourValue.h"

#include <QEnterEvent>
#include <QPainter>

uHoverButton::uHoverButton(QWidget* parent)
    : QPushButton(parent), m_backColour(ColourValue::kButtonFace) {
    setFlat(true);
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &uHoverButton::Click);
}

void uHoverButton::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    setIcon(QIcon(picture));
    setIconSize(picture.deviceIndependentSize().toSize());
}

void uHoverButton::SetBackColour(quint32 colour) {
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    update();
}

void uHoverButton::SetAlternativeStyle(bool alternative) {
    if (alternative == m_alternativeStyle)
        return;
    m_alternativeStyle = alternative;
    update();
}

void uHoverButton::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void uHoverButton::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void uHoverButton::changeEvent(QEvent* event) {
    // A disabled button gets no leave event, so it would keep its lit look.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        m_hovered = false;
    QPushButton::changeEvent(event);
}

bool uHoverButton::IsFramed() const {
    // Hover frames the button only while it is enabled; the other states frame it even when
    // disabled.
    return m_alternativeStyle || isDefault() || isDown() || hasFocus() ||
           (m_hovered && isEnabled());
}

QColor uHoverButton::FaceColour() const {
    const QColor face = ColourValue::ToQColor(m_backColour);
    if (!isEnabled())
        return face;
    // Pressed wins over hover: a pressed face is darker (factor 115, about 87% brightness), a
    // hovered one lighter, and a disabled one keeps the plain colour.
    if (isDown())
        return face.darker(115);
    return m_hovered ? face.lighter(112) : face;
}

void uHoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor face = FaceColour();
    // The half-pixel inset puts the one-pixel antialiased outline on pixel centres, so it is
    // neither smeared over two pixels nor clipped at the widget's edge.
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(IsFramed() ? face.darker(isDefault() ? 190 : 150) : Qt::NoPen);
    painter.setBrush(face);
    painter.drawRoundedRect(body, 3, 3);

    QRect content = rect().adjusted(4, 2, -4, -2);
    if (!m_picture.isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QPixmap shown = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
        QRect place(QPoint(), iconSize());
        // A picture alone is centred; beside a caption it sits at the left, vertically centred,
        // and the caption's area then starts 4 pixels past it.
        if (text().isEmpty()) {
            place.moveCenter(content.center());
        } else {
            place.moveTop(content.center().y() - place.height() / 2);
            place.moveLeft(content.left());
            content.setLeft(place.right() + 4);
        }
        painter.drawPixmap(place, shown);
    }
    if (!text().isEmpty()) {
        QFont captionFont = font();
        captionFont.setBold(captionFont.bold() || m_alternativeStyle);
        painter.setFont(captionFont);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                       QPalette::ButtonText));
        painter.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }
}
