/*
 * Mixes the streams that share one output. One mutex guards the known, active and batch lists and
 * the output frame; calls into the streams (Consume, RewindTo, Hear) run outside it, on copies
 * held in vectors reused between calls. AddStartBatch queues streams. Advance and Mix first start
 * the batches that may start, at the current output frame, then drop streams that stopped playing
 * and let each playing stream consume the frames. They call onConsumed if any stream runs low.
 * RewindTo moves the output frame back, and every known stream with it.
 */
#include "cStreamMixer.h"

#include "Clock.h"

#include <algorithm>
#include <limits>

namespace {

// How long Mix lets a start batch wait for its streams' audio before starting it anyway: 300 ms in
// steady-clock nanoseconds.
constexpr qint64 kStartWaitNs = 300'000'000;
// Advance passes this as the wait, so there only readiness lets a batch start; elapsed time never
// reaches it.
constexpr qint64 kForever = std::numeric_limits<qint64>::max();

} // namespace

cStreamMixer::cStreamMixer(std::function<void()> onConsumed)
    : m_onConsumed(std::move(onConsumed)) {}

// A stream enters m_known once however many batches name it; the batch keeps its own list and its
// queue time for the wait.
void cStreamMixer::AddStartBatch(std::vector<StreamPtr> streams) {
    QMutexLocker lock(&m_mutex);
    for (const StreamPtr& stream : streams) {
        if (std::find(m_known.cbegin(), m_known.cend(), stream) == m_known.cend())
            m_known.push_back(stream);
    }
    m_batches.push_back({std::move(streams), Clock::steadyNs()});
}

bool cStreamMixer::NeedsRemix() const {
    // m_changed is atomic and read without the lock; StartDueNs takes the lock itself, so this
    // must not be called with m_mutex held.
    return m_changed || StartDueNs() == 0;
}

bool cStreamMixer::HasWork() const {
    QMutexLocker lock(&m_mutex);
    return !m_batches.empty() ||
           std::any_of(m_active.cbegin(), m_active.cend(),
                       [](const StreamPtr& stream) { return stream->IsPlaying(); });
}

// For example, a batch queued at 1 000 000 000 ns whose audio is not ready gives 1 300 000 000 ns;
// once that time has passed, batchReadyLocked says ready and the result is 0.
qint64 cStreamMixer::StartDueNs() const {
    QMutexLocker lock(&m_mutex);
    if (m_batches.empty())
        return -1;
    const Batch& batch = m_batches.front();
    return batchReadyLocked(batch, kStartWaitNs) ? 0 : batch.QueuedAtNs + kStartWaitNs;
}

qint64 cStreamMixer::OutputFrame() const {
    QMutexLocker lock(&m_mutex);
    return m_outputFrame;
}

// Only the streams started here are looked at; one that no longer plays drops out until a
// start batch brings it back.
void cStreamMixer::playingLocked(std::vector<StreamPtr>& playing) {
    std::erase_if(m_active, [](const StreamPtr& stream) { return !stream->IsPlaying(); });
    playing.assign(m_active.cbegin(), m_active.cend());
}

// The room is taken for the walk and given back after it, so that a walk started from within
// one (by whatever hears an event) makes its own.
template <typename Visit> void cStreamMixer::forEachKnown(Visit visit) const {
    // Taking m_walked's capacity means a nested walk finds it empty and allocates its own, instead
    // of overwriting the list being walked.
    std::vector<StreamPtr> streams = std::move(m_walked);
    {
        QMutexLocker lock(&m_mutex);
        streams.assign(m_known.cbegin(), m_known.cend());
    }
    for (const StreamPtr& stream : streams)
        visit(*stream);
    streams.clear();
    m_walked = std::move(streams);
}

// onConsumed runs at most once per call, however many streams need filling.
void cStreamMixer::consumed(const std::vector<StreamPtr>& playing) {
    if (std::any_of(playing.cbegin(), playing.cend(),
                    [](const StreamPtr& stream) { return stream->NeedsFill(); }))
        m_onConsumed();
}

bool cStreamMixer::batchReadyLocked(const Batch& batch, qint64 maxWaitNs) const {
    const bool ready =
        std::all_of(batch.Streams.cbegin(), batch.Streams.cend(), [](const StreamPtr& stream) {
            // A stream that no longer waits to start does not hold back its batch.
            return !stream->IsWaitingToStart() || stream->IsReady();
        });
    return ready || Clock::steadyNs() - batch.QueuedAtNs >= maxWaitNs;
}

// Batches start in queue order: one that is not ready holds back every batch behind it, and the
// result is false.
bool cStreamMixer::startBatchesLocked(qint64 maxWaitNs) {
    while (!m_batches.empty()) {
        Batch& batch = m_batches.front();
        if (!batchReadyLocked(batch, maxWaitNs))
            return false;
        for (const StreamPtr& stream : batch.Streams) {
            // Every stream of a batch starts on the same output frame; only those whose Start
            // succeeds join m_active, and only once.
            if (stream->Start(m_outputFrame) &&
                std::find(m_active.cbegin(), m_active.cend(), stream) == m_active.cend())
                m_active.push_back(stream);
        }
        m_batches.pop_front();
    }
    return true;
}

qint64 cStreamMixer::Advance(qint64 frames) {
    std::vector<StreamPtr> playing = std::move(m_playing);
    qint64 outputFrame = 0;
    {
        QMutexLocker lock(&m_mutex);
        // Until the front batch is ready, Advance returns 0 and the output frame stays put, so
        // time stands still; the borrowed vector is handed back first.
        if (!startBatchesLocked(kForever)) {
            m_playing = std::move(playing);
            return 0;
        }
        playingLocked(playing);
        // For example, frames 1024 and deliverables 600 and -1 give 600; a negative deliverable
        // sets no limit.
        qint64 step = frames;
        for (const StreamPtr& stream : playing) {
            const qint64 deliverable = stream->Deliverable();
            if (deliverable >= 0)
                step = std::min(step, deliverable);
        }
        frames = step;
        outputFrame = m_outputFrame;
        m_outputFrame += frames;
    }
    for (const StreamPtr& stream : playing)
        stream->Consume(outputFrame, frames, nullptr);
    consumed(playing);
    playing.clear();
    m_playing = std::move(playing);
    return frames;
}

bool cStreamMixer::Mix(float* out, qint64 frames, bool startBatches) {
    std::vector<StreamPtr> playing = std::move(m_playing);
    qint64 outputFrame = 0;
    bool working = false;
    {
        QMutexLocker lock(&m_mutex);
        // A batch that starts here brings its streams into the playing; one that waits is work.
        working = !m_batches.empty();
        if (startBatches)
            startBatchesLocked(kStartWaitNs);
        playingLocked(playing);
        working = working || !playing.empty();
        outputFrame = m_outputFrame;
        m_outputFrame += frames;
    }
    // The first stream is written over the buffer and only what it leaves is cleared, rather
    // than the whole buffer cleared and added to; the others add.
    const qint64 written =
        playing.empty()
            ? 0
            : playing.front()->Consume(outputFrame, frames, out, cPlayerStream::MixInto::Replace);
    // Two floats per stereo frame: with frames 512 and written 400, floats 800 to 1023 are
    // cleared.
    std::fill_n(out + written * 2, (frames - written) * 2, 0.0f);
    for (size_t i = 1; i < playing.size(); ++i)
        playing[i]->Consume(outputFrame, frames, out);
    consumed(playing);
    playing.clear();
    m_playing = std::move(playing);
    return working;
}

void cStreamMixer::RewindTo(qint64 outputFrame) {
    // The flag is cleared even when the early return below leaves the mix as it is.
    m_changed = false;
    std::vector<StreamPtr> streams;
    {
        QMutexLocker lock(&m_mutex);
        // Only a move back rewinds; an equal or later frame leaves the mix and the streams alone.
        if (outputFrame >= m_outputFrame)
            return;
        m_outputFrame = outputFrame;
        streams = m_known;
    }
    for (const StreamPtr& stream : streams)
        stream->RewindTo(outputFrame);
}

void cStreamMixer::Hear(qint64 outputFrame, const OutputClock& clock) {
    forEachKnown([&](cPlayerStream& stream) { stream.Hear(outputFrame, clock); });
}

qint64 cStreamMixer::NextDueOutputFrame() const {
    qint64 next = -1;
    forEachKnown([&](const cPlayerStream& stream) {
        const qint64 frame = stream.NextDueOutputFrame();
        // The smallest non-negative frame across the streams wins.
        if (frame >= 0 && (next < 0 || frame < next))
            next = frame;
    });
    return next;
}
