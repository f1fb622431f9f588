#include "cSinkOutput.h"

#include "Clock.h"
#include "cSoundServerClient.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <algorithm>

namespace {

constexpr int kChannels = 2;
constexpr size_t kFrameBytes = kChannels * sizeof(float);
// A running stream is asked for audio every kRequestUs. When no request has come for this long
// it is started again; when none comes for as long again, the device has stopped taking audio.
// Generous: a device that has just opened may take a second or two to settle.
constexpr qint64 kStallUs = 2000000;
// The look falls between kStallUs and this long after the last request.
constexpr qint64 kWatchUs = kStallUs + kStallUs / 2;
// A device that has just resumed may not yet play at the pace it will keep: its first answer
// is asked again once it has run this long, before the output's clock is trusted.
constexpr qint64 kSettleNs = 30'000'000;
// The device's clock may drift from ours: when its frames play is asked again now and then.
constexpr qint64 kRequestsPerTiming = 200;
constexpr qint64 kTimingRetryUs = 2000;

void drop(pa_operation* operation) {
    if (operation)
        pa_operation_unref(operation);
}

qint64 nowUs() {
    return Clock::steadyNs() / 1000;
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
    pa_stream_set_underflow_callback(m_stream, &cSinkOutput::underflowed, this);
    pa_stream_set_moved_callback(m_stream, &cSinkOutput::moved, this);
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
        sink.askDevice();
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
    if (!m_running)
        startWhenReady();
    else if (m_mixer.NeedsRemix())
        remixNow();
    else
        feed(false);
}

// A device at rest starts once its start has the audio it needs, or has waited its while, so
// that the start goes out first, at the head of the stream: silence sent out ahead of it would
// have the start mixed in behind it from the device's clock, which a stream just uncorked does
// not know yet. The pump says when the audio is in; the timer ends the wait.
void cSinkOutput::startWhenReady() {
    const qint64 dueNs = m_mixer.StartDueNs();
    if (dueNs > Clock::steadyNs()) {
        armTimer(m_startTimer, dueNs / 1000 + 1, &cSinkOutput::startDue);
        return;
    }
    armTimer(m_startTimer, -1, &cSinkOutput::startDue);
    start();
}

void cSinkOutput::startDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (sink.m_ready && !sink.m_running && !sink.m_done)
        sink.startWhenReady();
}

// The stream was corked and emptied when it went idle, and the device may have suspended since:
// uncorking resumes it, and the first audio goes out with no other waiting ahead of it. The first
// write holds all the start waited for, the request after the queue's as well: the server takes
// more than it asks for, and the start then needs no second write until it has played a request's
// worth more. When it plays is known once the server has said.
void cSinkOutput::start() {
    m_running = true;
    m_restarted = false;
    m_idleFrames = 0;
    m_clockKnown = false;
    m_clockSettled = false;
    m_startedAtNs = Clock::steadyNs();
    const size_t writable = pa_stream_writable_size(m_stream);
    feed(true, writable == size_t(-1) ? writable : std::max(writable, startBytes()));
    if (m_running && uncork()) {
        armWatch(true);
        askTiming();
    }
}

size_t cSinkOutput::startBytes() const {
    return size_t(qint64(kStartAheadUs) * m_sampleRate / 1'000'000) * kFrameBytes;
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

void cSinkOutput::writable(pa_stream*, size_t bytes, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    // While corked the request waits for the next start.
    if (!sink.m_running || sink.m_done)
        return;
    sink.m_restarted = false;
    sink.keepWatching();
    const bool changed = sink.m_mixer.NeedsRemix();
    if (changed && sink.clockHolds()) {
        sink.remixNow();
        return;
    }
    if (++sink.m_requestsSinceTiming >= kRequestsPerTiming || sink.m_clockStale || changed ||
        (sink.m_clockKnown && !sink.m_clockSettled))
        sink.askTiming();
    // Until the server has said when the stream plays, what goes out first plays first.
    sink.feed(!sink.m_clockKnown, bytes);
}

void cSinkOutput::underflowed(pa_stream*, void* self) {
    static_cast<cSinkOutput*>(self)->m_clockStale = true;
}

void cSinkOutput::feed(bool startBatches) {
    feed(startBatches, pa_stream_writable_size(m_stream));
}

// writable: the bytes the server takes now, as a request says or as asked of the stream.
void cSinkOutput::feed(bool startBatches, size_t writable) {
    if (writable == size_t(-1)) {
        failWithServerError(QStringLiteral("the device stopped taking audio"));
        return;
    }
    if (!writeMix(qint64(writable / kFrameBytes), 0, PA_SEEK_RELATIVE, startBatches))
        return;
    // Once the end of the last play has gone out behind the queue's worth of silence, twice.
    if (!m_mixer.HasWork() && m_idleFrames >= 2 * m_targetFrames)
        goIdle();
    else
        hear();
}

// Mixes frames frames and writes them from offset (seekMode as pa_stream_write takes it).
bool cSinkOutput::writeMix(qint64 frames, qint64 offset, int seekMode, bool startBatches) {
    auto seek = pa_seek_mode_t(seekMode);
    while (frames > 0) {
        void* data = nullptr;
        size_t bytes = size_t(frames) * kFrameBytes;
        if (pa_stream_begin_write(m_stream, &data, &bytes) < 0 || !data) {
            failWithServerError(QStringLiteral("the device stopped taking audio"));
            return false;
        }
        const qint64 piece = std::min(frames, qint64(bytes / kFrameBytes));
        if (piece == 0) {
            pa_stream_cancel_write(m_stream);
            break;
        }
        const bool working = m_mixer.Mix(static_cast<float*>(data), piece, startBatches);
        if (pa_stream_write(m_stream, data, size_t(piece) * kFrameBytes, nullptr, offset, seek) <
            0) {
            failWithServerError(QStringLiteral("the device stopped taking audio"));
            return false;
        }
        offset = 0;
        seek = PA_SEEK_RELATIVE;
        m_idleFrames = working ? 0 : m_idleFrames + piece;
        frames -= piece;
    }
    return true;
}

// Another sink now plays the stream: what it holds and whether it rewinds are asked anew.
void cSinkOutput::moved(pa_stream*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    sink.m_deviceHold.Forget();
    sink.askDevice();
}

// Whether the device the stream plays on can take back what it has taken.
void cSinkOutput::askDevice() {
    cancelDeviceQuestion();
    m_deviceRewinds = false;
    m_deviceAsked =
        pa_context_get_sink_info_by_index(m_client.Context(), pa_stream_get_device_index(m_stream),
                                          &cSinkOutput::deviceDescribed, this);
}

// Once more with no description at the end of the answer, or where the server could not say.
void cSinkOutput::deviceDescribed(pa_context*, const pa_sink_info* info, int end, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (info && info->driver)
        sink.m_deviceRewinds = SinkTiming::DriverRewinds(info->driver);
    if (info && !sink.m_running && info->state == PA_SINK_IDLE &&
        info->latency > info->configured_latency)
        sink.renderAnew(info->index);
    if (end != 0 && sink.m_deviceAsked) {
        pa_operation_unref(sink.m_deviceAsked);
        sink.m_deviceAsked = nullptr;
    }
}

// An idle device that holds more than it is configured to hold woke, for this stream's opening or
// before it, at the latency it had without the stream, and rendered that far ahead: a device that
// cannot take back so much plays all of it before a start. Nothing plays there: it sleeps and
// wakes again at once, and renders at the stream's latency from then on.
void cSinkOutput::renderAnew(uint32_t device) {
    drop(pa_context_suspend_sink_by_index(m_client.Context(), device, 1, nullptr, nullptr));
    drop(pa_context_suspend_sink_by_index(m_client.Context(), device, 0, nullptr, nullptr));
}

void cSinkOutput::cancelDeviceQuestion() {
    if (!m_deviceAsked)
        return;
    pa_operation_cancel(m_deviceAsked);
    pa_operation_unref(m_deviceAsked);
    m_deviceAsked = nullptr;
}

void cSinkOutput::askTiming() {
    if (m_timingAsked)
        return; // its answer finds every change made before it arrives
    pa_operation* asked = pa_stream_update_timing_info(m_stream, &cSinkOutput::timed, this);
    if (!asked) {
        failWithServerError(QStringLiteral("the device stopped taking audio"));
        return;
    }
    drop(asked);
    m_timingAsked = true;
    m_timingAskedAtNs = Clock::steadyNs();
    m_requestsSinceTiming = 0;
}

void cSinkOutput::timed(pa_stream*, int success, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    sink.m_timingAsked = false;
    if (success && sink.m_running && !sink.m_done)
        sink.timingArrived();
}

void cSinkOutput::timingArrived() {
    SinkTiming::Snapshot timing;
    if (!readTiming(timing)) {
        askTiming(); // a flush or a write overtook the question
        return;
    }
    // Up to the moment the server measured; what came after is this thread's own lateness. A
    // device that is resuming keeps the server longer than any change will.
    if (askedOnceSettled()) {
        m_serverUs[m_answers++ % m_serverUs.size()] =
            std::max<qint64>(0, (Clock::steadyNs() - m_timingAskedAtNs) / 1000 - timing.AgeUs);
        if (timing.Playing)
            m_deviceHold.Add(timing);
    }
    if (m_mixer.NeedsRemix()) {
        remix(timing);
    } else {
        setClock(timing);
        hear();
    }
    if (m_running && clockWanted())
        armTimer(m_retryTimer, nowUs() + kTimingRetryUs, &cSinkOutput::retryTiming);
}

void cSinkOutput::retryTiming(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (sink.m_running && !sink.m_done && sink.clockWanted())
        sink.askTiming();
}

bool cSinkOutput::readTiming(SinkTiming::Snapshot& timing) const {
    const pa_timing_info* info = pa_stream_get_timing_info(m_stream);
    if (!info || info->read_index_corrupt || info->write_index_corrupt)
        return false;
    timing.ReadIndex = info->read_index;
    timing.WriteIndex = info->write_index;
    timing.DeviceUs = qint64(info->sink_usec);
    timing.ConfiguredDeviceUs = qint64(info->configured_sink_usec);
    timing.AgeUs = qint64(pa_timeval_age(&info->timestamp));
    timing.Playing = info->playing != 0;
    return true;
}

// A change the output's own clock could not place: what is queued from where the device will not
// yet have taken it when the write gets there, at its pace (a device still resuming may start
// meanwhile), is mixed again with the change in it. Written behind that, a device that cannot
// take audio back would play what it had taken in place of the change.
void cSinkOutput::remix(const SinkTiming::Snapshot& timing) {
    setClock(timing);
    rewrite(SinkTiming::RewriteUntaken(timing, remixMarginUs(false), kFrameBytes, m_sampleRate));
}

// While the output's clock holds, the change goes out at once: what plays now is known without
// the round trip to the server, which on a busy machine may take longer than the change may.
// The server is asked afterwards, only to keep the clock true.
void cSinkOutput::remixNow() {
    if (!clockHolds()) {
        askTiming();
        return;
    }
    rewrite(SinkTiming::RewriteFromClock(m_clock, m_frameZeroIndex, m_mixer.OutputFrame(),
                                         Clock::steadyNs(), remixMarginUs(true), kFrameBytes));
    if (m_running)
        askTiming();
}

// The mix goes back to the first frame of the rewrite and is written anew from its index on.
void cSinkOutput::rewrite(const SinkTiming::Rewrite& rewrite) {
    m_mixer.RewindTo(m_mixer.OutputFrame() - rewrite.Frames);
    m_idleFrames = std::max<qint64>(0, m_idleFrames - rewrite.Frames);
    if (writeMix(rewrite.Frames, rewrite.Index, PA_SEEK_ABSOLUTE, true))
        feed(rewrite.Frames == 0);
}

// The timing last asked for went out once the device had run long enough to keep its pace.
bool cSinkOutput::askedOnceSettled() const {
    return m_timingAskedAtNs - m_startedAtNs >= kSettleNs;
}

// How long the answer to the timing last asked for took to reach the server; none for a device
// still resuming, whose answers are not kept.
qint64 cSinkOutput::lastAnswerUs() const {
    return askedOnceSettled() && m_answers > 0 ? m_serverUs[(m_answers - 1) % m_serverUs.size()]
                                               : 0;
}

bool cSinkOutput::clockWanted() const {
    return !m_clockKnown || m_clockCheck.Doubted();
}

// Known from a device that had settled, and not thrown out by the device running dry since.
bool cSinkOutput::settledClockKnown() const {
    return m_clockKnown && m_clockSettled && !m_clockStale;
}

// A settled clock, and not in doubt.
bool cSinkOutput::clockHolds() const {
    return settledClockKnown() && !m_clockCheck.Doubted();
}

// From the clock, on a device that cannot take back what it has taken, a change is written past
// all it may hold by the time the write gets there: written behind, it would be lost. A change
// written from a timing just given begins past what the device held then (RewriteUntaken).
qint64 cSinkOutput::remixMarginUs(bool fromClock) const {
    return SinkTiming::RemixMarginUs(m_serverUs, m_clockAnswerUs,
                                     fromClock && !m_deviceRewinds ? m_deviceHold.MostUs() : 0);
}

// The server has said when the mix's frames play. Where each frame lies in the stream holds as
// long: every write goes out from this thread and libpulse moves the write index with each,
// until the stream is flushed. A settled answer is held to the settled clock before it, unless
// the stream ran dry since.
void cSinkOutput::setClock(const SinkTiming::Snapshot& timing) {
    if (!timing.Playing)
        return;
    const qint64 mixed = m_mixer.OutputFrame();
    const bool settled = askedOnceSettled();
    const OutputClock fresh =
        SinkTiming::ClockOf(timing, mixed, Clock::steadyNs(), kFrameBytes, m_sampleRate, !settled);
    m_frameZeroIndex = SinkTiming::FrameZeroIndex(timing, mixed, kFrameBytes);
    SinkTiming::ClockCheck::Verdict verdict{fresh, true};
    if (settled && settledClockKnown())
        verdict = m_clockCheck.Add(m_clock, fresh);
    else
        m_clockCheck.Forget();
    if (verdict.Holds)
        m_clockAnswerUs = lastAnswerUs();
    m_clock = verdict.Clock;
    m_clockSettled = settled;
    m_clockKnown = true;
    m_clockStale = false;
}

// The frames that have played so far: their events fall due.
void cSinkOutput::hear() {
    if (!m_clockKnown)
        return;
    const qint64 playing =
        m_clock.Frame + (Clock::steadyNs() - m_clock.Ns) * m_sampleRate / 1'000'000'000;
    m_mixer.Hear(std::min(playing, m_mixer.OutputFrame()), m_clock);
    armEventTimer();
}

void cSinkOutput::armEventTimer() {
    const qint64 next = m_mixer.NextDueOutputFrame();
    // Just after the frame has begun, so that it counts as played.
    const qint64 dueUs = next < 0 ? -1 : (m_clock.NsOf(next) + 999) / 1000 + 1;
    if (dueUs != m_eventDueUs) {
        m_eventDueUs = dueUs;
        armTimer(m_eventTimer, dueUs, &cSinkOutput::eventDue);
    }
}

void cSinkOutput::eventDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    sink.m_eventDueUs = -1; // a timer that has fired is off
    if (sink.m_running && !sink.m_done)
        sink.hear();
}

// Corked and emptied of the silence it holds, so that the device may suspend and the next start
// begins at once.
void cSinkOutput::goIdle() {
    m_running = false;
    m_clockKnown = false;
    armWatch(false);
    m_eventDueUs = -1;
    armTimer(m_eventTimer, -1, &cSinkOutput::eventDue);
    armTimer(m_retryTimer, -1, &cSinkOutput::retryTiming);
    drop(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    drop(pa_stream_flush(m_stream, nullptr, nullptr));
}

void cSinkOutput::armWatch(bool on) {
    m_watchDueUs = on ? nowUs() + kWatchUs : -1;
    armTimer(m_watch, m_watchDueUs, &cSinkOutput::stalled);
}

// While it runs, every request for audio puts the look off again. The timer is moved only once
// it would fire within kStallUs: each move costs the loop a turn of its own.
void cSinkOutput::keepWatching() {
    if (m_watchDueUs - nowUs() < kStallUs)
        armWatch(true);
}

void cSinkOutput::armTimer(pa_time_event*& timer, qint64 dueUs,
                           void (*fired)(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                         void*)) {
    const pa_usec_t due = dueUs < 0 ? PA_USEC_INVALID : pa_usec_t(dueUs);
    if (!timer) {
        if (dueUs >= 0)
            timer = pa_context_rttime_new(m_client.Context(), due, fired, this);
        return;
    }
    pa_context_rttime_restart(m_client.Context(), timer, due);
}

void cSinkOutput::stalled(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto& sink = *static_cast<cSinkOutput*>(self);
    if (!sink.m_running || sink.m_done)
        return;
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
    cancelDeviceQuestion();
    for (pa_time_event** timer : {&m_watch, &m_eventTimer, &m_retryTimer, &m_startTimer}) {
        if (*timer) {
            m_client.Api()->time_free(*timer);
            *timer = nullptr;
        }
    }
    if (!m_stream)
        return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
}
