#include "uClockStrip.h"

#include "Clock.h"
#include "IGeneralUtility.h"
#include "LocalClock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int kMarginPixels = 8;
} // namespace

uClockStrip::uClockStrip(QWidget* parent) : QWidget(parent) {
    QFont clockFont = font();
    clockFont.setBold(true);
    setFont(clockFont);
    m_clockWidthPixels = measuredClockWidthPixels();
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &uClockStrip::refresh);
    connect(&Clock::instance(), &Clock::advanced, this, &uClockStrip::refresh);
    m_tick.start();
}

int uClockStrip::measuredClockWidthPixels() const {
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("00:00:00")) + 2 * kMarginPixels;
}

int uClockStrip::ClockWidthPixels() const {
    return m_clockWidthPixels;
}

int uClockStrip::ClockWidth() const {
    return ClockWidthPixels() * IGeneralUtility::kTwipsPerPixel;
}

QString uClockStrip::TimeText() const {
    // Asked every second: no time-zone look-up, no date formatting.
    return LocalClock::timeText(LocalClock::nowMs());
}

QRect uClockStrip::clockRect() const {
    return {width() - ClockWidthPixels(), 0, ClockWidthPixels(), height()};
}

void uClockStrip::refresh() {
    // The window's status bar and buttons stand over the strip: repainting all of it every
    // second redraws them too. Only the clock's own corner, and only when its text moves on.
    if (TimeText() != m_shownText)
        update(clockRect());
}

void uClockStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect clock = clockRect();
    m_shownText = TimeText();
    painter.fillRect(clock, palette().color(QPalette::Dark));
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(clock, Qt::AlignCenter, m_shownText);
}

void uClockStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resize();
}

void uClockStrip::changeEvent(QEvent* event) {
    // A new font changes the clock's width, and with it the room left to the window.
    if (event->type() == QEvent::FontChange) {
        m_clockWidthPixels = measuredClockWidthPixels();
        emit Resize();
    }
    QWidget::changeEvent(event);
}
