#include "cPlayerStream.h"

#include "PlayerCodes.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kChannels = 2;
constexpr double kRingSeconds = 1.0;
constexpr double kReadySeconds = 0.1;
constexpr double kTimeReportSeconds = 0.1;

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

cPlayerStream::cPlayerStream(int player, int sampleRate, StreamEventSink sink)
    : m_player(player), m_sampleRate(sampleRate), m_sink(std::move(sink)),
      m_ringFrames(qint64(kRingSeconds * sampleRate)) {
    m_ring.resize(static_cast<size_t>(m_ringFrames * kChannels));
}

void cPlayerStream::clearLocked() {
    m_readFrame = 0;
    m_writtenFrames = 0;
    m_producerDone = false;
    m_startRequested = false;
    m_events.clear();
    m_nextReport = qint64(kTimeReportSeconds * m_sampleRate);
    m_fadeStart = -1;
    m_fadeFrames = 0;
    m_consumedFrames = 0;
    m_startedAtNs = 0;
    m_startedAtOutputFrame = -1;
    m_startedAtDeviceNs = 0;
}

void cPlayerStream::Reset(quint64 session) {
    QMutexLocker lock(&m_mutex);
    clearLocked();
    m_session = session;
    m_state = State::Loading;
}

void cPlayerStream::Stop() {
    QMutexLocker lock(&m_mutex);
    clearLocked();
    m_session = 0;
    m_state = State::Idle;
}

void cPlayerStream::Pause() {
    QMutexLocker lock(&m_mutex);
    m_startRequested = false;
    if (m_state == State::Playing)
        m_state = State::Paused;
}

void cPlayerStream::RequestStart() {
    QMutexLocker lock(&m_mutex);
    m_startRequested = true;
}

void cPlayerStream::SetGain(float gain) {
    QMutexLocker lock(&m_mutex);
    m_gain = gain;
}

void cPlayerStream::SetFade(qint64 startFrame, qint64 frames) {
    QMutexLocker lock(&m_mutex);
    m_fadeStart = std::max(startFrame, m_readFrame);
    m_fadeFrames = std::max<qint64>(frames, 1);
}

quint64 cPlayerStream::Session() const {
    QMutexLocker lock(&m_mutex);
    return m_session;
}

qint64 cPlayerStream::FreeFrames(quint64 session) const {
    QMutexLocker lock(&m_mutex);
    if (session != m_session)
        return 0;
    return m_ringFrames - (m_writtenFrames - m_readFrame);
}

qint64 cPlayerStream::WrittenFrames(quint64 session) const {
    QMutexLocker lock(&m_mutex);
    return session == m_session ? m_writtenFrames : 0;
}

void cPlayerStream::Write(quint64 session, const float* stereo, qint64 frames) {
    QMutexLocker lock(&m_mutex);
    if (session != m_session)
        return;
    frames = std::min(frames, m_ringFrames - (m_writtenFrames - m_readFrame));
    for (qint64 done = 0; done < frames;) {
        const qint64 at = (m_writtenFrames + done) % m_ringFrames;
        const qint64 piece = std::min(frames - done, m_ringFrames - at);
        std::copy_n(stereo + done * kChannels, piece * kChannels, m_ring.begin() + at * kChannels);
        done += piece;
    }
    m_writtenFrames += frames;
}

void cPlayerStream::AddEvent(quint64 session, qint64 frame, const StreamEvent& event) {
    QMutexLocker lock(&m_mutex);
    if (session != m_session)
        return;
    StreamEvent stamped = event;
    stamped.Player = m_player;
    stamped.Session = session;
    m_events.emplace(frame, stamped);
}

void cPlayerStream::SetProducerDone(quint64 session) {
    QMutexLocker lock(&m_mutex);
    if (session == m_session)
        m_producerDone = true;
}

bool cPlayerStream::IsPlaying() const {
    QMutexLocker lock(&m_mutex);
    return m_state == State::Playing;
}

bool cPlayerStream::IsWaitingToStart() const {
    QMutexLocker lock(&m_mutex);
    return m_startRequested && (m_state == State::Loading || m_state == State::Paused);
}

bool cPlayerStream::IsReady() const {
    QMutexLocker lock(&m_mutex);
    const qint64 buffered = m_writtenFrames - m_readFrame;
    return m_producerDone || buffered >= qint64(kReadySeconds * m_sampleRate);
}

bool cPlayerStream::NeedsFill() const {
    QMutexLocker lock(&m_mutex);
    return !m_producerDone && m_state != State::Idle && m_state != State::Ended &&
           m_writtenFrames - m_readFrame < m_ringFrames / 2;
}

qint64 cPlayerStream::Deliverable() const {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing)
        return 0;
    return m_producerDone ? -1 : m_writtenFrames - m_readFrame;
}

bool cPlayerStream::Start(qint64 outputFrame, qint64 deviceDelayFrames) {
    QMutexLocker lock(&m_mutex);
    if (!m_startRequested || (m_state != State::Loading && m_state != State::Paused))
        return m_state == State::Playing;
    m_startRequested = false;
    m_state = State::Playing;
    if (m_startedAtOutputFrame < 0) {
        const qint64 now = steadyNs();
        m_startedAtNs = now;
        m_startedAtOutputFrame = outputFrame;
        m_startedAtDeviceNs = now + deviceDelayFrames * 1000000000LL / m_sampleRate;
    }
    return true;
}

float cPlayerStream::fadeAtLocked(qint64 frame) const {
    if (m_fadeStart < 0 || frame < m_fadeStart)
        return 1.0f;
    return std::max(0.0f, 1.0f - float(frame - m_fadeStart) / float(m_fadeFrames));
}

void cPlayerStream::copyOutLocked(qint64 frames, float* mix) {
    if (!mix)
        return;
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 frame = m_readFrame + i;
        const float gain = m_gain * fadeAtLocked(frame);
        const size_t at = static_cast<size_t>((frame % m_ringFrames) * kChannels);
        mix[i * kChannels] += m_ring[at] * gain;
        mix[i * kChannels + 1] += m_ring[at + 1] * gain;
    }
}

void cPlayerStream::endLocked(int code, int value) {
    StreamEvent ended;
    ended.Player = m_player;
    ended.Session = m_session;
    ended.Code = code;
    ended.Position = seconds(m_readFrame);
    ended.Value = value;
    m_events.clear();
    m_state = State::Ended;
    m_sink(ended);
}

void cPlayerStream::raiseDueLocked() {
    while (m_state == State::Playing && !m_events.empty() &&
           m_events.begin()->first <= m_readFrame) {
        StreamEvent event = m_events.begin()->second;
        m_events.erase(m_events.begin());
        event.Position = seconds(m_readFrame);
        if (event.Code == PlayerCodes::kEventEmpty) {
            endLocked(event.Code, 0);
            return;
        }
        m_sink(event);
    }
    if (m_state == State::Playing && m_fadeStart >= 0 && m_readFrame >= m_fadeStart + m_fadeFrames)
        endLocked(PlayerCodes::kEventEmpty, 1);
}

qint64 cPlayerStream::Consume(qint64 frames, float* mix) {
    QMutexLocker lock(&m_mutex);
    qint64 done = 0;
    raiseDueLocked();
    while (done < frames && m_state == State::Playing) {
        const qint64 available = m_writtenFrames - m_readFrame;
        if (available <= 0)
            break;
        // Stop at the next event, time report or fade end, so that each falls on its frame.
        qint64 step = std::min(frames - done, available);
        if (!m_events.empty())
            step = std::min(step, m_events.begin()->first - m_readFrame);
        step = std::min(step, m_nextReport - m_readFrame);
        if (m_fadeStart >= 0)
            step = std::min(step, std::max<qint64>(m_fadeStart + m_fadeFrames - m_readFrame, 1));
        step = std::max<qint64>(step, 1);
        copyOutLocked(step, mix ? mix + done * kChannels : nullptr);
        m_readFrame += step;
        done += step;
        // Stored before the events go out: a listener reads the position as soon as it hears.
        m_consumedFrames = m_readFrame;
        raiseDueLocked();
        if (m_state == State::Playing && m_readFrame >= m_nextReport) {
            m_nextReport += qint64(kTimeReportSeconds * m_sampleRate);
            StreamEvent report;
            report.Player = m_player;
            report.Session = m_session;
            report.Code = PlayerCodes::kEventTimeReport;
            report.Position = seconds(m_readFrame);
            m_sink(report);
        }
    }
    m_consumedFrames = m_readFrame;
    return done;
}
