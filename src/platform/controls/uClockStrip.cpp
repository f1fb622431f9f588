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
    // The window's status bar and buttons stand over the strip: repainting all of it every
    // second redraws them too. Only the clock's own corner, and only when its second moves on.
    // Drawn here and now: an update would post a request that wakes the event loop once more
    // every second only to paint what is known already.
    const qint64 now = LocalClock::nowMs();
    if (LocalClock::floorDivide(now, 1000) != m_shownSecond && !copySecondIntoWindow(now))
        repaint(clockRect());
}

// Within a minute only the seconds change: their pixels, drawn once each, are copied straight
// into the window's picture and that spot is sent to the screen. A repaint, even of the clock
// alone, runs the window's repaint and a painter's set-up, cold code once a second while the
// program is otherwise idle. Nothing stands over the clock's corner. A new minute, a new look,
// or a window not shown or waiting for its new size is repainted as usual. The second is
// worked out from the time itself: no text is made or read for it, as that is cold code too.
bool uClockStrip::copySecondIntoWindow(qint64 now) {
    if (LocalClock::floorDivide(now, LocalClock::kMsPerMinute) != m_shownMinute)
        return false;
    QWidget* top = window();
    QBackingStore* store = top->backingStore();
    QWindow* handle = top->windowHandle();
    if (!store || !handle || !handle->isExposed() || !isVisible() || !updatesEnabled() ||
        store->size() != top->size() || store->paintDevice()->devType() != QInternal::Image)
        return false;
    auto* picture = static_cast<QImage*>(store->paintDevice());
    const QRect clock = clockRect();
    const ClockSeconds::Look look{clock.size(), faceColour(), textColour(), picture->format()};
    if (picture->devicePixelRatio() != 1.0 ||
        (!m_seconds.DrawnFor(look) && !m_seconds.Draw(look, *m_glyphs, LocalClock::timeText(now))))
        return false;
    const QRect area = m_seconds.Area().translated(mapTo(top, clock.topLeft()));
    const QRegion region(area);
    const int second = int(LocalClock::floorDivide(now, 1000) - m_shownMinute * 60);
    store->beginPaint(region);
    const bool copied = m_seconds.Copy(second, *picture, area.topLeft());
    store->endPaint();
    if (!copied)
        return false;
    store->flush(region, handle);
    shown(now);
    return true;
}

void uClockStrip::paintClock(QPainter& painter, const QRect& clock, qint64 now) {
    const QString text = LocalClock::timeText(now);
    painter.fillRect(clock, faceColour());
    painter.setPen(textColour());
    if (!m_glyphs->Draw(painter, clock, text))
        painter.drawText(clock, Qt::AlignCenter, text);
    shown(now);
}

QColor uClockStrip::faceColour() const {
    return palette().color(QPalette::Dark);
}

QColor uClockStrip::textColour() const {
    return palette().color(QPalette::BrightText);
}

void uClockStrip::shown(qint64 now) {
    m_shownSecond = LocalClock::floorDivide(now, 1000);
    m_shownMinute = LocalClock::floorDivide(now, LocalClock::kMsPerMinute);
}

void uClockStrip::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect clock = clockRect();
    // Beside the clock the strip shows its parent's colour, which it inherits.
    for (const QRect& beside : event->region().subtracted(clock))
        painter.fillRect(beside, palette().brush(QPalette::Window));
    if (event->region().intersects(clock))
        paintClock(painter, clock, LocalClock::nowMs());
    // Part of the clock painted anew may show another minute than the rest: the next second
    // repaints it whole.
    if (!QRegion(clock).subtracted(event->region()).isEmpty())
        m_shownMinute = kNothingShown;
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
