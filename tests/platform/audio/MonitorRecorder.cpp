#include "MonitorRecorder.h"

#include "Clock.h"
#include "PipeSinkRecorder.h"
#include "SinkControl.h"
#include "SoundServerQuery.h"
#include "ThreadHandOff.h"

#include <pulse/context.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>
#include <limits>

namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(float);
constexpr qint64 kBlockUs = MonitorRecorder::kBlockNs / 1000;
constexpr qint64 kSettledAheadUs = 5 * kBlockUs;
// Quiet stretches shorter than the gap are a tone passing through zero, or a stretch the sink
// replaced, not silence.
constexpr qint64 kGapNs = 10'000'000;
constexpr qint64 kGapFrames = kGapNs * kRate / 1'000'000'000;

void signalLoop(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

} // namespace

MonitorRecorder::MonitorRecorder(const QByteArray& sinkName, Sink sink, const QByteArray& server)
    : m_loop(pa_threaded_mainloop_new()), m_timeline(kRate), m_stretches(kGapFrames),
      m_sinkOutput(PipeSinkRecorder::ForSink(sinkName, server)) {
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "monitor recorder");
    pa_context_set_state_callback(
        m_context,
        [](pa_context*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
        m_loop);
    if (pa_context_connect(m_context, SoundServerQuery::ServerOrDefault(server),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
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
        const QByteArray monitor =
            sinkName.isEmpty() ? QByteArray("@DEFAULT_MONITOR@") : sinkName + ".monitor";
        const auto flags = pa_stream_flags_t(
            PA_STREAM_ADJUST_LATENCY |
            (sink == Sink::KeptAwake ? PA_STREAM_NOFLAGS : PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND));
        pa_stream_connect_record(stream, monitor.constData(), &attributes, flags);
        while (pa_stream_get_state(stream) != PA_STREAM_READY &&
               PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) && !deadline.hasExpired())
            pa_threaded_mainloop_wait(m_loop);
        if (pa_stream_get_state(stream) == PA_STREAM_READY)
            m_stream = stream;
        else
            pa_stream_unref(stream);
    }
    pa_threaded_mainloop_unlock(m_loop);
    // A sink woken for the recorder renders far ahead until the recorder's block takes hold, and
    // what it rendered then, which no rewind takes back, would hold the next start back.
    if (m_stream && sink == Sink::KeptAwake) {
        while (!deadline.hasExpired()) {
            const qint64 aheadUs = SinkControl::RenderedAheadUs(sinkName, server);
            if (aheadUs >= 0 && aheadUs <= kSettledAheadUs)
                break;
            QThread::msleep(kSettledAheadUs / 1000);
        }
    }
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
    // Where the sink has got to in the recording, and when that plays. One question at a time:
    // a server busy with several sinks would otherwise fall ever further behind with its
    // answers, and the recording would be known ever later.
    if (pa_operation* asked = recorder.askTiming(stream, Ask::UnlessWaiting))
        pa_operation_unref(asked);
}

pa_operation* MonitorRecorder::askTiming(pa_stream* stream, Ask ask) {
    // The test's thread asks too (CatchUp): the queue of questions is kept under the recorder's
    // lock, as the server's lock orders nothing the thread checker sees.
    const ThreadHandOff::OrderedLock lock(m_mutex);
    if (ask == Ask::UnlessWaiting && !m_askedNs.empty())
        return nullptr;
    pa_operation* asked = pa_stream_update_timing_info(stream, &MonitorRecorder::timed, this);
    if (asked)
        m_askedNs.push_back(Clock::steadyNs());
    return asked;
}

bool MonitorRecorder::CatchUp() {
    if (!m_stream)
        return false;
    pa_threaded_mainloop_lock(m_loop);
    // The server sends the recording and its answers in order, and the recording is taken as
    // it comes: once this answer is in, so is all that was sent before it.
    pa_operation* asked = askTiming(m_stream, Ask::Always);
    if (asked) {
        pa_operation_set_state_callback(
            asked,
            [](pa_operation*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
            m_loop);
        while (pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
    }
    const bool answered = asked && pa_operation_get_state(asked) == PA_OPERATION_DONE;
    if (asked)
        pa_operation_unref(asked);
    pa_threaded_mainloop_unlock(m_loop);
    return answered;
}

void MonitorRecorder::timed(pa_stream* stream, int success, void* self) {
    auto& recorder = *static_cast<MonitorRecorder*>(self);
    const ThreadHandOff::OrderedLock lock(recorder.m_mutex);
    // Answers come in the order they were asked.
    const qint64 askedNs = recorder.m_askedNs.front();
    recorder.m_askedNs.pop_front();
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (!success || !info || info->write_index_corrupt)
        return;
    // The server's time of the answer; the sink's latency is how far ahead of that it rendered,
    // and what it rendered but has not queued for us yet comes after the write index.
    const qint64 measuredNs = Clock::steadyNs() - qint64(pa_timeval_age(&info->timestamp)) * 1000;
    const qint64 renderedFrame =
        info->write_index / qint64(kFrameBytes) + qint64(info->source_usec) * kRate / 1'000'000;
    recorder.m_timeline.Add(renderedFrame, measuredNs + qint64(info->sink_usec) * 1000, measuredNs,
                            Clock::steadyNs() - askedNs);
}

void MonitorRecorder::take(const float* samples, qint64 frames) {
    const ThreadHandOff::OrderedLock lock(m_mutex);
    m_timeline.Arrived(m_stretches.Frames(), Clock::steadyNs());
    m_stretches.Take(samples, frames, kChannels);
}

qint64 MonitorRecorder::RecordedUntilNs() const {
    const ThreadHandOff::OrderedLock lock(m_mutex);
    const qint64 receivedUntilNs = m_timeline.NsOf(m_stretches.Frames());
    return receivedUntilNs < 0 ? 0 : std::min(receivedUntilNs, m_timeline.KnownUntilNs());
}

std::vector<MonitorRecorder::Sound>
MonitorRecorder::stretchesBetween(bool loud, qint64 fromNs, qint64 toNs, qint64 mergeNs) const {
    const ThreadHandOff::OrderedLock lock(m_mutex);
    std::vector<Sound> found;
    for (const LoudStretches::Stretch& stretch : m_stretches.All()) {
        if (stretch.Loud != loud)
            continue;
        for (const MonitorTimeline::Span& span :
             m_timeline.SpansOf(stretch.FirstFrame, stretch.EndFrame)) {
            if (!found.empty() && span.StartNs - found.back().EndNs <= mergeNs)
                found.back().EndNs = std::max(found.back().EndNs, span.EndNs);
            else
                found.push_back({span.StartNs, span.EndNs});
        }
    }
    std::erase_if(
        found, [&](const Sound& sound) { return sound.EndNs <= fromNs || sound.StartNs >= toNs; });
    return found;
}

std::vector<MonitorRecorder::Sound> MonitorRecorder::SoundsBetween(qint64 fromNs,
                                                                   qint64 toNs) const {
    return stretchesBetween(true, fromNs, toNs, kGapNs);
}

std::vector<MonitorRecorder::Sound> MonitorRecorder::SilencesBetween(qint64 fromNs,
                                                                     qint64 toNs) const {
    // Only what follows on at once: a gap between two quiet stretches was not heard.
    return stretchesBetween(false, fromNs, toNs, 0);
}

qint64 MonitorRecorder::FirstSoundAfter(qint64 fromNs) const {
    const std::vector<Sound> sounds = SoundsBetween(fromNs, std::numeric_limits<qint64>::max());
    for (const Sound& sound : sounds) {
        if (sound.StartNs >= fromNs)
            return sound.StartNs;
    }
    return 0;
}
