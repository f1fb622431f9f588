#pragma once

#include "cPlayerStream.h"

#include <QMutex>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Mixes the streams of the players that share one output. Players started in one handler
// form a start batch and start on the same output frame once all of them have audio ready.
// An output that mixes ahead of what plays mixes again from an earlier frame when the mix
// changes (a start, a stop, a pause, a new gain or fade), so that the change is heard at once.
class cStreamMixer {
public:
    using StreamPtr = std::shared_ptr<cPlayerStream>;

    // onConsumed runs when a playing stream runs low, so that its producer fills it again.
    explicit cStreamMixer(std::function<void()> onConsumed);

    void AddStartBatch(std::vector<StreamPtr> streams);
    // A stream of this output stopped, paused or changed its gain or fade (any thread).
    void MarkChanged() { m_changed = true; }
    // What is mixed ahead no longer holds: something changed, or a start batch may start.
    bool NeedsRemix() const;
    bool HasWork() const;
    // When the first start waiting may go out (Clock::steadyNs): 0 once its audio is ready or it
    // has waited its while, else when it will have waited it; -1 when no start waits.
    qint64 StartDueNs() const;
    qint64 OutputFrame() const;

    // Clock-driven output: every playing stream moves on by the same number of frames, which
    // is as many as all of them can give (never more than frames). Time stands still while
    // a start batch waits for its audio, so that the clock alone decides when events fall.
    qint64 Advance(qint64 frames);
    // Real-time output: frames frames of stereo mix; a stream without audio ready gives
    // silence and falls behind. startBatches: start batches may start here, each once its audio
    // is ready or it has waited a short while. Returns whether anything was to play or waited to
    // start, as HasWork() would have said before the mix.
    bool Mix(float* out, qint64 frames, bool startBatches);
    // The output mixes anew from outputFrame, which has not played yet: the mix goes back there
    // and every stream to what it was to play there.
    void RewindTo(qint64 outputFrame);
    // The output plays outputFrame now; clock says when each frame plays.
    void Hear(qint64 outputFrame, const OutputClock& clock);
    // The output frame of the next event that falls due within what was mixed; -1 when none.
    qint64 NextDueOutputFrame() const;

private:
    struct Batch {
        std::vector<StreamPtr> Streams;
        qint64 QueuedAtNs = 0;
    };

    void playingLocked(std::vector<StreamPtr>& playing);
    // Calls visit with every stream started here, outside the lock.
    template <typename Visit> void forEachKnown(Visit visit) const;
    bool batchReadyLocked(const Batch& batch, qint64 maxWaitNs) const;
    bool startBatchesLocked(qint64 maxWaitNs);
    void consumed(const std::vector<StreamPtr>& playing);

    const std::function<void()> m_onConsumed;
    mutable QMutex m_mutex;
    std::vector<StreamPtr> m_known;  // every stream ever started here
    std::vector<StreamPtr> m_active; // started here and, when last looked at, playing
    std::deque<Batch> m_batches;
    qint64 m_outputFrame = 0;
    std::atomic<bool> m_changed{false};
    // The output's thread only: room for the lists walked outside the lock, kept between calls
    // so that a request for audio allocates nothing.
    std::vector<StreamPtr> m_playing;
    mutable std::vector<StreamPtr> m_walked;
};
