#pragma once

#include "cStreamMixer.h"

#include <QObject>
#include <QTimer>

#include <functional>

// An output that plays nothing aloud: it moves its players on as the monotonic clock moves,
// at real speed, on the main thread, and raises the same events as a sound device. Tests set
// the clock by hand and so decide exactly how far the players get.
class cSilentOutput : public QObject {
    Q_OBJECT
public:
    // beforeTick runs first in every tick (the engine commits its start batches there).
    cSilentOutput(cStreamMixer& mixer, int sampleRate, std::function<void()> beforeTick);

    // Runs from sinceMs on (the monotonic time the first waiting start was asked for), so
    // that time that passed before the first tick is not lost.
    void Wake(qint64 sinceMs);
    // Audio a waiting start needed has come in: tick now when running.
    void Poke();

private:
    void tick();

    cStreamMixer& m_mixer;
    const int m_sampleRate;
    const std::function<void()> m_beforeTick;
    QTimer m_timer;
    qint64 m_lastMs = 0;
    qint64 m_dueFrames = 0;
    qint64 m_remainder = 0; // sample-rate milliseconds not yet a whole frame
};
