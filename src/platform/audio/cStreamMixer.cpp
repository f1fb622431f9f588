#include "cStreamMixer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr double kStartWaitSeconds = 0.3;
constexpr qint64 kForever = std::numeric_limits<qint64>::max();

} // namespace

cStreamMixer::cStreamMixer(int sampleRate, std::function<void()> onConsumed)
    : m_sampleRate(sampleRate), m_onConsumed(std::move(onConsumed)) {}

void cStreamMixer::AddStartBatch(std::vector<StreamPtr> streams) {
    QMutexLocker lock(&m_mutex);
    m_batches.push_back({std::move(streams), 0});
}

bool cStreamMixer::HasWork() const {
    QMutexLocker lock(&m_mutex);
    return !m_batches.empty() ||
           std::any_of(m_active.cbegin(), m_active.cend(),
                       [](const StreamPtr& stream) { return stream->IsPlaying(); });
}

qint64 cStreamMixer::OutputFrame() const {
    QMutexLocker lock(&m_mutex);
    return m_outputFrame;
}

// Only the streams started here are looked at; one that no longer plays drops out until a
// start batch brings it back.
std::vector<cStreamMixer::StreamPtr> cStreamMixer::playingLocked() {
    std::erase_if(m_active, [](const StreamPtr& stream) { return !stream->IsPlaying(); });
    return m_active;
}

void cStreamMixer::consumed(const std::vector<StreamPtr>& playing) {
    if (std::any_of(playing.cbegin(), playing.cend(),
                    [](const StreamPtr& stream) { return stream->NeedsFill(); }))
        m_onConsumed();
}

bool cStreamMixer::startBatchesLocked(qint64 maxWaitFrames, qint64 waited,
                                      qint64 deviceDelayFrames) {
    while (!m_batches.empty()) {
        Batch& batch = m_batches.front();
        const bool ready =
            std::all_of(batch.Streams.cbegin(), batch.Streams.cend(), [](const StreamPtr& stream) {
                return !stream->IsWaitingToStart() || stream->IsReady();
            });
        if (!ready && batch.WaitedFrames < maxWaitFrames) {
            batch.WaitedFrames += waited;
            return false;
        }
        for (const StreamPtr& stream : batch.Streams) {
            if (stream->Start(m_outputFrame, deviceDelayFrames) &&
                std::find(m_active.cbegin(), m_active.cend(), stream) == m_active.cend())
                m_active.push_back(stream);
        }
        m_batches.pop_front();
    }
    return true;
}

qint64 cStreamMixer::Advance(qint64 frames) {
    std::vector<StreamPtr> playing;
    {
        QMutexLocker lock(&m_mutex);
        if (!startBatchesLocked(kForever, 0, 0))
            return 0;
        playing = playingLocked();
        qint64 step = frames;
        for (const StreamPtr& stream : playing) {
            const qint64 deliverable = stream->Deliverable();
            if (deliverable >= 0)
                step = std::min(step, deliverable);
        }
        frames = step;
        m_outputFrame += frames;
    }
    for (const StreamPtr& stream : playing)
        stream->Consume(frames, nullptr);
    consumed(playing);
    return frames;
}

void cStreamMixer::Mix(float* out, qint64 frames, qint64 deviceDelayFrames) {
    std::fill_n(out, frames * 2, 0.0f);
    std::vector<StreamPtr> playing;
    {
        QMutexLocker lock(&m_mutex);
        startBatchesLocked(qint64(kStartWaitSeconds * m_sampleRate), frames, deviceDelayFrames);
        playing = playingLocked();
        m_outputFrame += frames;
    }
    for (const StreamPtr& stream : playing)
        stream->Consume(frames, out);
    consumed(playing);
}
