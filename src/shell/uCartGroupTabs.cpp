#include "uCartGroupTabs.h"

#include "FittedText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

namespace {

// The tab's border and a little room inside it, across and along the tab.
constexpr int kAcross = 3;
constexpr int kAlong = 4;

} // namespace

uCartGroupTabs::uCartGroupTabs(QWidget* parent) : QTabBar(parent) {
    setShape(QTabBar::RoundedEast);
    setExpanding(false);
    setUsesScrollButtons(false);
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

QSize uCartGroupTabs::CaptionPlace(int index) const {
    const QRect tab = tabRect(index);
    return QSize(std::max(0, tab.height() - 2 * kAlong), std::max(0, tab.width() - kAcross));
}

QFont uCartGroupTabs::CaptionFont(int index) const {
    return FittedText::Font(font(), CaptionPlace(index), tabText(index), kCaptionFlags);
}

QString uCartGroupTabs::CutCaption(int index) const {
    if (index < 0 || index >= count() ||
        FittedText::Fits(CaptionFont(index), CaptionPlace(index), tabText(index), kCaptionFlags))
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
    // The last tab takes what the division leaves, so the shares fill the height exactly; every
    // tab is as wide as the strip, for a caption of two lines.
    const int share = height() / count();
    const int length = index == count() - 1 ? height() - share * (count() - 1) : share;
    return QSize(std::max(natural.width(), width()), std::max(length, 1));
}

QSize uCartGroupTabs::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

// The style draws each tab without its caption; the caption is drawn down the tab, wrapped and
// fitted.
void uCartGroupTabs::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    for (int index = 0; index < count(); ++index) {
        QStyleOptionTab tab;
        initStyleOption(&tab, index);
        tab.text.clear();
        painter.drawControl(QStyle::CE_TabBarTab, tab);
        const QRect place = tab.rect;
        painter.save();
        painter.translate(place.right() + 1, place.top());
        painter.rotate(90);
        painter.setFont(CaptionFont(index));
        painter.setPen(palette().color(isTabEnabled(index) ? QPalette::Active : QPalette::Disabled,
                                       QPalette::WindowText));
        painter.drawText(QRect(QPoint(kAlong, kAcross - 1), CaptionPlace(index)), kCaptionFlags,
                         tabText(index));
        painter.restore();
    }
}

void uCartGroupTabs::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}
