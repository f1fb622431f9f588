#pragma once

#include <QObject>
#include <QTimer>

// When a lost QVT link is opened again: after 1 s, then twice the last wait up to 30 s, so that
// a failing server never sees a storm of connections. A link that stayed up for 30 s starts the
// waits afresh, and so does one dropped as stalled: its server was there and only stopped taking.
class LinkReconnect : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstMs = 1000;
    static constexpr int kLastMs = 30000;

    explicit LinkReconnect(QObject* parent = nullptr);

    // The link is up: how long it stays up counts from now.
    void Up();
    // The link was dropped as stalled: its next wait is the first.
    void Dropped();
    // The link was lost: Due follows after the wait.
    void Lost();
    // No attempt is due any more.
    void Stop();
    // No attempt is due, and the next loss waits the first wait (a new configuration).
    void Reset();
    // The wait before the attempt that is due; 0 while none is.
    int DelayMs() const { return m_timer.isActive() ? m_timer.interval() : 0; }

signals:
    void Due();

private:
    QTimer m_timer;
    int m_nextMs = kFirstMs;
    qint64 m_upSinceMs = -1;
    bool m_dropped = false;
};
