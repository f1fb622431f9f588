#include "uClockStrip.h"

#include "Clock.h"
#include "IGeneralUtility.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kMarginPixels = 8;
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
} // namespace

uClockStrip::uClockStrip(QWidget* parent) : QWidget(parent) {
    QFont clockFont = font();
    clockFont.setBold(true);
    setFont(clockFont);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&Clock::instance(), &Clock::advanced, this, qOverload<>(&QWidget::update));
    m_tick.start();
}

int uClockStrip::ClockWidthPixels() const {
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("00:00:00")) + 2 * kMarginPixels;
}

int uClockStrip::ClockWidth() const {
    return ClockWidthPixels() * IGeneralUtility::kTwipsPerPixel;
}

QString uClockStrip::TimeText() const {
    return Clock::now().time().toString(kTimeFormat);
}

void uClockStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect clock(width() - ClockWidthPixels(), 0, ClockWidthPixels(), height());
    painter.fillRect(clock, palette().color(QPalette::Dark));
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(clock, Qt::AlignCenter, TimeText());
}

void uClockStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resize();
}

void uClockStrip::changeEvent(QEvent* event) {
    // A new font changes the clock's width, and with it the room left to the window.
    if (event->type() == QEvent::FontChange)
        emit Resize();
    QWidget::changeEvent(event);
}
