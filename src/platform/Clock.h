#pragma once

#include <QDateTime>
#include <QObject>

// The one source of time. Wall time (dates, log names, break times) and a monotonic
// count for intervals, so that setting the wall clock never stalls a timer.
// Tests switch to manual mode and move both by hand.
class Clock : public QObject {
    Q_OBJECT
public:
    static Clock& instance();

    static QDateTime now(); // local wall time
    // The wall time as milliseconds since 1970 UTC: no time-zone look-up, for what runs often.
    static qint64 nowMSecsSinceEpoch();
    static qint64 monotonicMs(); // milliseconds since an arbitrary start
    // The system's monotonic clock in nanoseconds, never manual: what the audio threads stamp
    // the moments their frames play with. Any thread.
    static qint64 steadyNs();
    // The wall time of such a stamp: as long before now() as the stamp is before steadyNs().
    static QDateTime atSteady(qint64 steadyNs);

    // Manual mode: time stands still until advance() or setNow().
    static void setManual(const QDateTime& start);
    static void setNow(const QDateTime& wallTime); // moves the wall clock only
    static void advance(qint64 milliseconds);      // moves both clocks
    static void useSystemTime();
    static bool isManual();

signals:
    void advanced(); // a manual change of either clock

private:
    Clock();
    bool m_manual = false;
    QDateTime m_manualWallTime;
    qint64 m_manualMonotonicMs = 0;
};
