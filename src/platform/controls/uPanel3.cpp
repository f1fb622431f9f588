/*
 * A panel painted in layers: the renderer's body against the parent's background colour, a
 * translucent highlight, a centred picture, then a wrapped caption. The caption font comes from
 * FittedText and is cached in m_fitted. It is worked out again only when the caption, its area or
 * the widget font changes. The shared renderer repaints the panel through its FactorsChanged
 * signal, and that connection is replaced along with the renderer. Press and release events become
 * Click, MouseDown and MouseUp.
 */
#include "uPanel3.h"

#include "ColourValue.h"
#include "FittedText.h"

#include <QMouseEvent>
#include <QPainter>

uPanel3::uPanel3(QWidget* parent) : QWidget(parent) {
    SetRenderer(std::make_shared<IGraphicsRenderer>());
}

void uPanel3::SetCaption(const QString& caption) {
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void uPanel3::SetCaptionMargins(const QMargins& margins) {
    if (margins == m_captionMargins)
        return;
    m_captionMargins = margins;
    update();
}

void uPanel3::SetHighlight(int highlight) {
    if (highlight == m_highlight)
        return;
    m_highlight = highlight;
    update();
}

void uPanel3::SetPicture(const QPixmap& picture) {
    m_picture = picture;
    update();
}

void uPanel3::SetRenderer(std::shared_ptr<IGraphicsRenderer> renderer) {
    if (!renderer)
        return;
    // Dropping the old connection keeps a replaced renderer, which other panels may still share,
    // from repainting this one.
    disconnect(m_rendererConnection);
    m_renderer = std::move(renderer);
    m_rendererConnection = connect(m_renderer.get(), &IGraphicsRenderer::FactorsChanged, this,
                                   qOverload<>(&QWidget::update));
    update();
}

QRect uPanel3::CaptionRect() const {
    return rect().adjusted(4, 1, -4, -1).marginsRemoved(m_captionMargins);
}

QFont uPanel3::CaptionFont() const {
    const QSize place = CaptionRect().size();
    if (m_fitted.caption != m_caption || m_fitted.place != place || m_fitted.font != font())
        m_fitted = {m_caption, place, font(),
                    FittedText::Font(font(), place, m_caption, kCaptionFlags)};
    return m_fitted.fitted;
}

quint32 uPanel3::SurroundingColour() const {
    // A panel with no parent uses its own background colour.
    const QWidget* around = parentWidget() ? parentWidget() : this;
    return ColourValue::FromQColor(around->palette().color(around->backgroundRole()));
}

void uPanel3::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_renderer->DrawPanel(painter, rect(), SurroundingColour());
    if (m_highlight != 0) {
        QColor light = palette().color(QPalette::Highlight);
        light.setAlpha(150);
        painter.fillRect(rect().adjusted(1, 1, -1, -1), light);
    }
    if (!m_picture.isNull()) {
        QRect place(QPoint(), m_picture.deviceIndependentSize().toSize());
        place.moveCenter(rect().center());
        // A disabled panel draws its picture at 40% opacity. Opacity is then restored, so the
        // caption is drawn with only its own alpha.
        painter.setOpacity(isEnabled() ? 1.0 : 0.4);
        painter.drawPixmap(place, m_picture);
        painter.setOpacity(1.0);
    }
    if (!m_caption.isEmpty()) {
        QColor text = ColourValue::ToQColor(m_renderer->PanelTextColour());
        if (!isEnabled())
            text.setAlphaF(0.45);
        painter.setPen(text);
        painter.setFont(CaptionFont());
        painter.drawText(CaptionRect(), kCaptionFlags, m_caption);
    }
}

void uPanel3::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void uPanel3::mouseReleaseEvent(QMouseEvent* event) {
    // A left release counts as a click only after a left press on this panel and only inside its
    // rectangle. The press flag is cleared on every left release either way.
    const bool clicked = event->button() == Qt::LeftButton && m_leftPressed &&
                         rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    if (clicked)
        emit Click();
    emit MouseUp(event->button(), event->modifiers(), event->position().toPoint());
}
