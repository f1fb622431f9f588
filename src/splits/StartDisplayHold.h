#pragma once

#include <QObject>
#include <QTimer>

// Holds a split's windows back from a break start until the engine reports the break's first
// item heard, so that the start's audio never waits behind window work on a busy machine. A
// start that the engine never reports (no device, a start that failed after it was taken) is
// let go after kFallbackMs on the program's clock, so the windows never stay behind.
class StartDisplayHold : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFallbackMs = 300;

    StartDisplayHold();

    void Hold();
    bool Held() const { return m_deadlineMs >= 0; }
    // Lets a held start go at once (the engine's report); nothing when none is held.
    void Release();

signals:
    // The windows may show the start now.
    void Released();

private:
    void checkFallback();

    qint64 m_deadlineMs = -1;
    QTimer m_fallbackCheck;
};
