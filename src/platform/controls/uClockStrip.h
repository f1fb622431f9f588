#pragma once

#include "ClockGlyphs.h"
#include "ClockSeconds.h"

#include <QTimer>
#include <QWidget>

#include <limits>
#include <memory>

class QPainter;

// The strip along the bottom of the main window with the time of day at its right end.
// Windows lay out their own controls beside the clock: ClockWidth is the room it takes.
class uClockStrip : public QWidget {
    Q_OBJECT
public:
    explicit uClockStrip(QWidget* parent = nullptr);

    // Width in twips of the clock at the strip's right end.
    int ClockWidth() const;
    // The time shown, from the program's clock.
    QString TimeText() const;

signals:
    void Resize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int ClockWidthPixels() const;
    // The clock's width and glyphs follow the font.
    void fontChanged();
    int measuredClockWidthPixels() const;
    QRect clockRect() const;
    void refresh();
    // False, with nothing drawn, where only a repaint shows the time.
    bool copySecondIntoWindow(qint64 now);
    // The time at now on the clock's face.
    void paintClock(QPainter& painter, const QRect& clock, qint64 now);
    // The colours of the clock's face and of its time, painted or copied.
    QColor faceColour() const;
    QColor textColour() const;
    // The clock now shows the time at now.
    void shown(qint64 now);

    static constexpr qint64 kNothingShown = std::numeric_limits<qint64>::min();
    QTimer m_tick;
    // Of the local time last shown whole; the minute is kNothingShown where part of the clock
    // may show another.
    qint64 m_shownSecond = kNothingShown;
    qint64 m_shownMinute = kNothingShown;
    int m_clockWidthPixels = 0; // measured when the font changes
    std::unique_ptr<ClockGlyphs> m_glyphs;
    ClockSeconds m_seconds;
};
