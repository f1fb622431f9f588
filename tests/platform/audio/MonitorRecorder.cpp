#include "MonitorRecorder.h"

#include "Clock.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(float);
constexpr qint64 kBlockUs = 5000;
// Louder than this is sound (the test tones peak at 0.1); quieter stretches shorter than the
// gap are a tone passing through zero, or deliveries a little late, not silence.
constexpr float kLoud = 0.01f;
constexpr qint64 kGapNs = 10'000'000;
// Blocks that arrive this close together came in one delivery.
constexpr qint64 kDeliveryNs = 2'000'000;
// A delivery this soon after the last one ended follows on from it; a longer gap is the sink
// suspended.
constexpr qint64 kLateNs = 20'000'000;

qint64 framesNs(qint64 frames) {
    return frames * 1'000'000'000LL / kRate;
}

void signalLoop(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

} // namespace

MonitorRecorder::MonitorRecorder() : m_loop(pa_threaded_mainloop_new()) {
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "monitor recorder");
    pa_context_set_state_callback(
        m_context,
        [](pa_context*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
        m_loop);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_start(m_loop);
    const QDeadlineTimer deadline(5000);
    while (pa_context_get_state(m_context) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) && !deadline.hasExpired())
        pa_threaded_mainloop_wait(m_loop);
    if (pa_context_get_state(m_context) == PA_CONTEXT_READY) {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, kChannels};
        pa_stream* stream = pa_stream_new(m_context, "monitor recorder", &format, nullptr);
        pa_stream_set_state_callback(
            stream,
            [](pa_stream*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
            m_loop);
        pa_stream_set_read_callback(stream, &MonitorRecorder::readable, this);
        pa_buffer_attr attributes{};
        attributes.maxlength = uint32_t(-1);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(kBlockUs, &format));
        // Small blocks, without asking the sink for a latency of its own.
        pa_stream_connect_record(stream, "@DEFAULT_MONITOR@", &attributes,
                                 PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND);
        while (pa_stream_get_state(stream) != PA_STREAM_READY &&
               PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && !deadline.hasExpired())
            pa_threaded_mainloop_wait(m_loop);
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            m_stream = stream;
        else
            pa_stream_unref(stream);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

MonitorRecorder::~MonitorRecorder() {
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    pa_context_disconnect(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

void MonitorRecorder::readable(pa_stream* stream, size_t, void* self) {
    auto& recorder = *static_cast<MonitorRecorder*>(self);
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 &&
           bytes > 0) {
        if (data)
            recorder.take(static_cast<const float*>(data), qint64(bytes / kFrameBytes));
        pa_stream_drop(stream);
    }
}

void MonitorRecorder::take(const float* samples, qint64 frames) {
    const std::lock_guard lock(m_mutex);
    m_blocks.push_back({m_frames, frames, Clock::steadyNs()});
    for (qint64 i = 0; i < frames; ++i) {
        const bool loud = std::fabs(samples[i * kChannels]) > kLoud ||
                          std::fabs(samples[i * kChannels + 1]) > kLoud;
        if (m_stretches.empty() || m_stretches.back().Loud != loud)
            m_stretches.push_back({m_frames + i, m_frames + i + 1, loud});
        else
            m_stretches.back().EndFrame = m_frames + i + 1;
    }
    m_frames += frames;
}

std::vector<MonitorRecorder::Played> MonitorRecorder::playedLocked() const {
    struct Delivery {
        qint64 ArrivedNs;
        qint64 Frame;
        qint64 Frames;
    };
    std::vector<Delivery> deliveries;
    for (const Block& block : m_blocks) {
        if (!deliveries.empty() && block.ArrivedNs - deliveries.back().ArrivedNs <= kDeliveryNs)
            deliveries.back().Frames += block.Frames;
        else
            deliveries.push_back({block.ArrivedNs, block.Frame, block.Frames});
    }
    // Each delivery replaces what came before it of the same moments. One that came a little
    // after the last ended carries on from there: the recorder was woken late.
    std::vector<Played> played;
    for (const Delivery& delivery : deliveries) {
        qint64 startNs = delivery.ArrivedNs;
        if (!played.empty() && startNs > played.back().EndNs &&
            startNs - played.back().EndNs < kLateNs)
            startNs = played.back().EndNs;
        const qint64 endNs = startNs + framesNs(delivery.Frames);
        while (!played.empty() && played.back().StartNs >= startNs)
            played.pop_back();
        if (!played.empty())
            played.back().EndNs = std::min(played.back().EndNs, startNs);
        played.push_back({startNs, endNs, delivery.Frame});
    }
    return played;
}

qint64 MonitorRecorder::RecordedUntilNs() const {
    const std::lock_guard lock(m_mutex);
    const std::vector<Played> played = playedLocked();
    return played.empty() ? 0 : played.back().EndNs;
}

std::vector<MonitorRecorder::Sound> MonitorRecorder::SoundsBetween(qint64 fromNs,
                                                                   qint64 toNs) const {
    const std::lock_guard lock(m_mutex);
    std::vector<Sound> sounds;
    for (const Played& piece : playedLocked()) {
        const qint64 endFrame = piece.Frame + (piece.EndNs - piece.StartNs) * kRate / 1'000'000'000;
        const auto first = std::upper_bound(
            m_stretches.cbegin(), m_stretches.cend(), piece.Frame,
            [](qint64 frame, const Stretch& stretch) { return frame < stretch.EndFrame; });
        for (auto stretch = first; stretch != m_stretches.cend() && stretch->FirstFrame < endFrame;
             ++stretch) {
            if (!stretch->Loud)
                continue;
            const Sound sound{
                piece.StartNs + framesNs(std::max(stretch->FirstFrame, piece.Frame) - piece.Frame),
                piece.StartNs + framesNs(std::min(stretch->EndFrame, endFrame) - piece.Frame)};
            if (!sounds.empty() && sound.StartNs - sounds.back().EndNs <= kGapNs)
                sounds.back().EndNs = sound.EndNs;
            else
                sounds.push_back(sound);
        }
    }
    std::erase_if(
        sounds, [&](const Sound& sound) { return sound.EndNs <= fromNs || sound.StartNs >= toNs; });
    return sounds;
}

qint64 MonitorRecorder::FirstSoundAfter(qint64 fromNs) const {
    const std::vector<Sound> sounds = SoundsBetween(fromNs, std::numeric_limits<qint64>::max());
    for (const Sound& sound : sounds) {
        if (sound.StartNs >= fromNs)
            return sound.StartNs;
    }
    return 0;
}
