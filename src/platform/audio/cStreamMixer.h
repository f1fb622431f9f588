#pragma once

#include "cPlayerStream.h"

#include <QMutex>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Mixes the streams of the players that share one output. Players started in one handler
// form a start batch and start on the same output frame once all of them have audio ready.
class cStreamMixer {
public:
    using StreamPtr = std::shared_ptr<cPlayerStream>;

    // onConsumed runs when a playing stream runs low, so that its producer fills it again.
    cStreamMixer(int sampleRate, std::function<void()> onConsumed);

    void AddStartBatch(std::vector<StreamPtr> streams);
    bool HasWork() const;
    qint64 OutputFrame() const;

    // Clock-driven output: every playing stream moves on by the same number of frames, which
    // is as many as all of them can give (never more than frames). Time stands still while
    // a start batch waits for its audio, so that the clock alone decides when events fall.
    qint64 Advance(qint64 frames);
    // Real-time output: frames frames of stereo mix; a stream without audio ready gives
    // silence and falls behind. A start batch waits at most a short while for its audio.
    // deviceDelayFrames: how much audio the device still plays before this mix.
    void Mix(float* out, qint64 frames, qint64 deviceDelayFrames = 0);

private:
    struct Batch {
        std::vector<StreamPtr> Streams;
        qint64 WaitedFrames = 0;
    };

    std::vector<StreamPtr> playingLocked();
    bool startBatchesLocked(qint64 maxWaitFrames, qint64 waited, qint64 deviceDelayFrames);
    void consumed(const std::vector<StreamPtr>& playing);

    const int m_sampleRate;
    const std::function<void()> m_onConsumed;
    mutable QMutex m_mutex;
    std::vector<StreamPtr> m_active; // started here and, when last looked at, playing
    std::deque<Batch> m_batches;
    qint64 m_outputFrame = 0;
};
