#include "cSinkOutput.h"

#include "cSoundServerClient.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace {

constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(float);
// A running stream is asked for audio every kRequestUs; it is looked at this often. A look that
// finds no request since the last starts it again, a second such look means the device has
// stopped taking audio. Generous: a device that has just opened may take a second or two to
// settle.
constexpr pa_usec_t kStallUs = 2000000;

void drop(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

cSinkOutput::cSinkOutput(cStreamMixer& mixer, cSoundServerClient& client, QByteArray deviceName,
                         int sampleRate, std::function<void(bool, const QString&)> failed)
    : m_mixer(mixer), m_client(client), m_deviceName(std::move(deviceName)),
      m_sampleRate(sampleRate), m_failed(std::move(failed)) {}

cSinkOutput::~cSinkOutput() = default;

void cSinkOutput::Wake() {
    if (!m_wakePosted.exchange(true))
        m_client.Post([this] {
            m_wakePosted = false;
            woken();
        });
}

void cSinkOutput::Open() {
    if (m_done || m_stream)
        return;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, uint32_t(m_sampleRate), kChannels};
    m_stream = pa_stream_new(m_client.Context(), "Players", &format, nullptr);
    if (!m_stream) {
        failWithServerError(QStringLiteral("the device could not be opened"));
        return;
    }
    pa_stream_set_state_callback(m_stream, &cSinkOutput::stateChanged, this);
    pa_stream_set_write_callback(m_stream, &cSinkOutput::writable, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(kTargetLatencyUs, &format));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(pa_usec_to_bytes(kRequestUs, &format));
    attributes.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(m_stream,
                                   m_deviceName.isEmpty() ? nullptr : m_deviceName.constData(),
                                   &attributes, flags, nullptr, nullptr) < 0)
        failWithServerError(QStringLiteral("the device could not be opened"));
}

void cSinkOutput::ServerFailed(bool wasReady, const QString& reason) {
    fail((wasReady ? QStringLiteral("the sound server went away (%1)")
                   : QStringLiteral("the sound server cannot be reached (%1)"))
             .arg(reason));
}

void cSinkOutput::Close() {
    m_done = true;
    release();
}

void cSinkOutput::stateChanged(pa_stream* stream, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        sink.m_ready = true;
        sink.m_targetFrames = qint64(pa_stream_get_buffer_attr(stream)->tlength / kFrameBytes);
        if (sink.m_wakeWaiting)
            sink.woken();
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        sink.failWithServerError(sink.m_ready ? QStringLiteral("the device stopped taking audio")
                                              : QStringLiteral("the device could not be opened"));
        break;
    default:
        break;
    }
}

void cSinkOutput::woken() {
    if (m_done)
        return;
    if (!m_ready) {
        m_wakeWaiting = true;
        return;
    }
    m_wakeWaiting = false;
    if (m_running)
        feed();
    else
        start();
}

// The stream was corked and emptied when it went idle, and the device may have suspended since:
// uncorking resumes it, and the first audio goes out with no other waiting ahead of it.
void cSinkOutput::start() {
    m_running = true;
    m_restarted = false;
    m_idleFrames = 0;
    feed();
    if (m_running && uncork())
        armWatch(true);
}

bool cSinkOutput::uncork() {
    pa_operation* uncork = pa_stream_cork(m_stream, 0, &cSinkOutput::uncorked, this);
    if (!uncork) {
        failWithServerError(QStringLiteral("the device could not be started"));
        return false;
    }
    drop(uncork);
    // Whatever is queued plays now, however little.
    drop(pa_stream_trigger(m_stream, nullptr, nullptr));
    return true;
}

void cSinkOutput::uncorked(pa_stream*, int success, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (!success)
        sink.failWithServerError(QStringLiteral("the device could not be started"));
}

void cSinkOutput::writable(pa_stream*, size_t, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    // While corked the request waits for the next start.
    if (!sink.m_running || sink.m_done)
        return;
    ++sink.m_requests;
    sink.feed();
}

void cSinkOutput::feed() {
    size_t writable = pa_stream_writable_size(m_stream);
    if (writable == size_t(-1)) {
        failWithServerError(QStringLiteral("the device stopped taking audio"));
        return;
    }
    while (writable >= kFrameBytes) {
        void* data = nullptr;
        size_t bytes = writable - writable % kFrameBytes;
        if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data) {
            failWithServerError(QStringLiteral("the device stopped taking audio"));
            return;
        }
        const qint64 frames = qint64(bytes / kFrameBytes);
        if (frames == 0) {
            pa_stream_cancel_write(m_stream);
            break;
        }
        const qint64 queued = std::max<qint64>(0, m_targetFrames - qint64(writable / kFrameBytes));
        const bool working = m_mixer.HasWork();
        m_mixer.Mix(static_cast<float*>(data), frames, queued);
        if (pa_stream_write(m_stream, data, size_t(frames) * kFrameBytes, nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            failWithServerError(QStringLiteral("the device stopped taking audio"));
            return;
        }
        m_idleFrames = working ? 0 : m_idleFrames + frames;
        writable -= size_t(frames) * kFrameBytes;
    }
    // Once the end of the last play has gone out behind the queue's worth of silence, twice.
    if (!m_mixer.HasWork() && m_idleFrames >= 2 * m_targetFrames)
        goIdle();
}

// Corked and emptied of the silence it holds, so that the device may suspend and the next start
// begins at once.
void cSinkOutput::goIdle() {
    m_running = false;
    armWatch(false);
    drop(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    drop(pa_stream_flush(m_stream, nullptr, nullptr));
}

void cSinkOutput::armWatch(bool on) {
    m_requestsLooked = m_requests;
    const pa_usec_t due = on ? pa_rtclock_now() + kStallUs : PA_USEC_INVALID;
    if (!m_watch) {
        if (on)
            m_watch = pa_context_rttime_new(m_client.Context(), due, &cSinkOutput::stalled, this);
        return;
    }
    pa_context_rttime_restart(m_client.Context(), m_watch, due);
}

void cSinkOutput::stalled(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (!sink.m_running || sink.m_done)
        return;
    if (sink.m_requests != sink.m_requestsLooked) {
        sink.m_restarted = false;
        sink.armWatch(true);
        return;
    }
    if (sink.m_restarted) {
        sink.fail(QStringLiteral("the device took no audio for %1 s").arg(2 * kStallUs / 1000000));
        return;
    }
    sink.m_restarted = true;
    if (sink.uncork())
        sink.armWatch(true);
}

void cSinkOutput::failWithServerError(const QString& what) {
    fail(QStringLiteral("%1 (%2)").arg(what, cSoundServerClient::ErrorText(m_client.Context())));
}

void cSinkOutput::fail(const QString& reason) {
    if (m_done)
        return;
    const bool atStart = !m_ready;
    m_done = true;
    release();
    m_failed(atStart, reason);
}

void cSinkOutput::release() {
    m_running = false;
    m_ready = false;
    if (m_watch) {
        m_client.Api()->time_free(m_watch);
        m_watch = nullptr;
    }
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}
