#include "uClockStrip.h"

#include "Clock.h"
#include "IGeneralUtility.h"
#include "LocalClock.h"

#include <QBackingStore>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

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
    // Only when the second shown moves on, and only the clock's own corner: the window's status
    // bar and buttons stand over the rest of the strip.
    const qint64 now = LocalClock::nowMs();
    if (now / 1000 != m_shownSecond && !paintIntoWindow(now))
        repaint(clockRect());
}

// A repaint, even of this corner alone, goes through the whole window's repaint (its dirty
// regions, its widget tree, a paint event with a painter set up for a widget) once a second
// while the program is otherwise idle. Nothing stands over the clock's corner, so the new second
// is drawn straight into the window's picture and sent to the screen. Before the window is
// shown, while it is hidden or while its picture waits for a new size, the repaint does it.
bool uClockStrip::paintIntoWindow(qint64 now) {
    QWidget* top = window();
    QBackingStore* store = top->backingStore();
    QWindow* handle = top->windowHandle();
    if (!store || !handle || !handle->isExposed() || !isVisible() || store->size() != top->size())
        return false;
    const QRect clock = clockRect();
    const QRect inWindow(mapTo(top, clock.topLeft()), clock.size());
    const QRegion region(inWindow);
    store->beginPaint(region);
    {
        QPainter painter(store->paintDevice());
        painter.translate(inWindow.topLeft() - clock.topLeft());
        painter.setClipRect(clock);
        painter.setFont(font());
        paintClock(painter, clock, now);
    }
    store->endPaint();
    store->flush(region, handle);
    return true;
}

void uClockStrip::paintClock(QPainter& painter, const QRect& clock, qint64 now) {
    m_shownSecond = now / 1000;
    const QString text = LocalClock::timeText(now);
    painter.fillRect(clock, palette().color(QPalette::Dark));
    painter.setPen(palette().color(QPalette::BrightText));
    if (!m_glyphs->Draw(painter, clock, text))
        painter.drawText(clock, Qt::AlignCenter, text);
}

void uClockStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect clock = clockRect();
    // Beside the clock the strip shows its parent's colour, which it inherits.
    for (const QRect& beside : event->region().subtracted(clock))
        painter.fillRect(beside, palette().brush(QPalette::Window));
    if (event->region().intersects(clock))
        paintClock(painter, clock, LocalClock::nowMs());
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
