#include "uElidedLabel.h"

#include <QFontMetrics>

#include <algorithm>

uElidedLabel::uElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The label takes the room its layout gives it, not the room its whole text would need.
    setMinimumWidth(1);
    SetText(text);
}

void uElidedLabel::SetText(const QString& text) {
    m_text = text;
    showFitting();
}

void uElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    showFitting();
}

void uElidedLabel::SetWrapped(bool wrapped) {
    if (wrapped == wordWrap())
        return;
    setWordWrap(wrapped);
    showFitting();
}

int uElidedLabel::WholeWidth() const {
    const int frame = width() - contentsRect().width();
    return fontMetrics().horizontalAdvance(m_text) + 2 * margin() + std::max(0, indent()) + frame;
}

void uElidedLabel::showFitting() {
    const int room = contentsRect().width() - 2 * margin() - std::max(0, indent());
    const QString shown =
        wordWrap() ? m_text : fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(room, 0));
    if (shown != text())
        setText(shown);
    // A tool-tip set, even to what it was, is an event sent through the widget.
    const QString tip = shown == m_text ? QString() : m_text;
    if (tip != toolTip())
        setToolTip(tip);
}
