#include "uCartGroupTabs.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QToolTip>

uCartGroupTabs::uCartGroupTabs(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedEast);
    setExpanding(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
    setDrawBase(false);
    setFocusPolicy(Qt::NoFocus);
    // A range name has to fit a sixth of the strip.
    QFont smaller = font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.85);
    setFont(smaller);
    setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 1px; border: 1px solid palette(mid); border-left: none;"
        " background: palette(button); }"
        "QTabBar::tab:selected { background: palette(base); }"));
}

QString uCartGroupTabs::CutCaption(int index) const {
    if (index < 0 || index >= count())
        return QString();
    // What the bar draws: its caption as cut to the tab's room.
    QStyleOptionTab shown;
    initStyleOption(&shown, index);
    if (shown.text == tabText(index))
        return QString();
    QString caption = tabText(index);
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

bool uCartGroupTabs::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = tabAt(help->pos());
        const QString caption = CutCaption(index);
        if (caption.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), caption, this);
        return true;
    }
    return QTabBar::event(event);
}

void uCartGroupTabs::SetTabCount(int count) {
    while (this->count() > count)
        removeTab(this->count() - 1);
    while (this->count() < count)
        addTab(QString());
}

QSize uCartGroupTabs::tabSizeHint(int index) const {
    const QSize natural = QTabBar::tabSizeHint(index);
    if (count() == 0)
        return natural;
    // The last tab takes what the division leaves, so the shares fill the height exactly.
    const int share = height() / count();
    const int length = index == count() - 1 ? height() - share * (count() - 1) : share;
    return QSize(natural.width(), std::max(length, 1));
}

QSize uCartGroupTabs::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

void uCartGroupTabs::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
