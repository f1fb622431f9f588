#include "uClockStrip.h"

#include "Clock.h"
#include "IGeneralUtility.h"
#include "LocalClock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace {
constexpr int kMarginPixels = 8;
} // namespace

uClockStrip::uClockStrip(QWidget* parent) : QWidget(parent) {
    QFont clockFont = font();
    clockFont.setBold(true);
    setFont(clockFont);
    fontChanged();
    // Painted whole by paintEvent: what lies under the strip is not painted first, every second.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &uClockStrip::refresh);
    connect(&Clock::instance(), &Clock::advanced, this, &uClockStrip::refresh);
    m_tick.start();
}

void uClockStrip::fontChanged() {
    m_clockWidthPixels = measuredClockWidthPixels();
    m_glyphs = std::make_unique<ClockGlyphs>(font());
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
    // second redraws them too. Only the clock's own corner, and only when its second moves on.
    // Drawn here and now: an update would post a request that wakes the event loop once more
    // every second only to paint what is known already.
    if (LocalClock::nowMs() / 1000 != m_shownSecond)
        repaint(clockRect());
}

void uClockStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect clock = clockRect();
    // Beside the clock the strip shows its parent's colour, which it inherits.
    for (const QRect& beside : event->region().subtracted(clock))
        painter.fillRect(beside, palette().brush(QPalette::Window));
    if (!event->region().intersects(clock))
        return;
    const qint64 now = LocalClock::nowMs();
    m_shownSecond = now / 1000;
    const QString text = LocalClock::timeText(now);
    painter.fillRect(clock, palette().color(QPalette::Dark));
    painter.setPen(palette().color(QPalette::BrightText));
    if (!m_glyphs->Draw(painter, clock, text))
        painter.drawText(clock, Qt::AlignCenter, text);
}

void uClockStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit Resize();
}

void uClockStrip::changeEvent(QEvent* event) {
    // A new font changes the clock's width, and with it the room left to the window.
    if (event->type() == QEvent::FontChange) {
        fontChanged();
        emit Resize();
    }
    QWidget::changeEvent(event);
}
