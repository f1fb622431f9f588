/*
 * Carries one player's stereo audio from its producer to its output through a ring addressed by
 * running frame counts since the last Reset (written, mixed and played), each taken modulo the
 * ring size to find its place. The producer asks FreeFrames and fills with Write or Fill under its
 * session number, so that a Reset or Stop in between makes its work count for nothing. The output
 * calls Start, mixes ahead with Consume, reports with Hear what actually plays, and calls RewindTo
 * when it mixes again. Events stored by frame go to the sink only once Hear finds their frame
 * played, and an empty event or a fade's end ends the stream.
 */
#include "cPlayerStream.h"

#include "Clock.h"
#include "PlayerCodes.h"

#include <algorithm>

namespace {

// The producer is woken to fill it again when less than a quarter is left ahead, so that it
// wakes seldom while the output has plenty to play.
constexpr double kRingSeconds = 2.0;
// The default start threshold: at 48000 Hz this is 4800 frames buffered before IsReady holds.
constexpr double kReadySeconds = 0.1;
// What a play writes before it can start, with room for a chunk more of any rate and stretch.
constexpr double kStartSeconds = 2.5 * kReadySeconds;
// Ten a second, as each tenth of the play remains: the progress shows tenths of a second.
constexpr double kTimeReportSeconds = 0.1;

} // namespace

cPlayerStream::cPlayerStream(int player, int sampleRate, StreamEventSink sink)
    : m_player(player), m_sampleRate(sampleRate), m_sink(std::move(sink)),
      m_ringFrames(qint64(kRingSeconds * sampleRate)),
      m_startFrames(qint64(kReadySeconds * sampleRate)) {
    // Left uninitialised: only frames once written are ever read, and PrepareRing touches the
    // start of it ahead of time.
    m_ring = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(m_ringFrames * kChannels));
}

void cPlayerStream::PrepareRing() {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Idle)
        return;
    // At 48000 Hz this zeroes 12000 frames (24000 floats), the part a play writes before it can
    // start.
    std::fill_n(m_ring.get(), qint64(kStartSeconds * m_sampleRate) * kChannels, 0.0f);
}

void cPlayerStream::clearLocked() {
    m_readFrame = 0;
    m_playedFrame = 0;
    m_writtenFrames = 0;
    m_producerDone = false;
    m_startRequested = false;
    m_events.clear();
    // The first report falls once the played count passes the phase, so reports line up with whole
    // tenths remaining.
    m_nextReport = m_reportPhase + 1;
    m_fadeStart = -1;
    m_fadeFrames = 0;
    m_timeline.Clear();
    m_consumedFrames = 0;
    m_startedAtNs = 0;
    // -1 marks that no start has been recorded yet; Start records only the first one of a play.
    m_startedAtOutputFrame = -1;
    m_startedAtDeviceNs = 0;
}

void cPlayerStream::Reset(quint64 session, qint64 lengthFrames) {
    QMutexLocker lock(&m_mutex);
    // Example at 48000 Hz: the step is 4800 frames, so a length of 50000 gives a phase of 2000,
    // the part of the play before the first whole tenth remains.
    m_reportPhase = lengthFrames > 0 ? lengthFrames % qint64(kTimeReportSeconds * m_sampleRate) : 0;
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
    // Pausing also drops a start not yet taken by the output; a Loading stream stays Loading.
    m_startRequested = false;
    if (m_state == State::Playing)
        m_state = State::Paused;
}

void cPlayerStream::RequestStart() {
    QMutexLocker lock(&m_mutex);
    m_startRequested = true;
}

void cPlayerStream::SetStartFrames(qint64 frames) {
    QMutexLocker lock(&m_mutex);
    // Capped at the ring: buffered audio can never exceed the ring, so a larger threshold would be
    // met only once the producer is done.
    m_startFrames = std::min(frames, m_ringFrames);
}

void cPlayerStream::SetGain(float gain) {
    QMutexLocker lock(&m_mutex);
    m_gain = gain;
}

void cPlayerStream::SetFade(qint64 startFrame, qint64 frames) {
    QMutexLocker lock(&m_mutex);
    // At least one frame, so that fadeAtLocked never divides by zero.
    m_fadeStart = std::max(startFrame, m_playedFrame);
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
    // Everything from the played frame on is kept for RewindTo: with a ring of 96000, 50000
    // written and 10000 played, 56000 frames are free.
    return m_ringFrames - (m_writtenFrames - m_playedFrame);
}

qint64 cPlayerStream::WrittenFrames(quint64 session) const {
    QMutexLocker lock(&m_mutex);
    return session == m_session ? m_writtenFrames : 0;
}

void cPlayerStream::Write(quint64 session, const float* stereo, qint64 frames) {
    Fill(session, frames, [&](float* ring, qint64 piece) {
        std::copy_n(stereo, piece * kChannels, ring);
        stereo += piece * kChannels;
        return piece;
    });
}

qint64 cPlayerStream::Fill(quint64 session, qint64 frames,
                           const std::function<qint64(float*, qint64)>& read) {
    qint64 first = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (session != m_session)
            return 0;
        // Clamped to free space under the lock; the copy below runs without it, into frames only
        // the producer writes.
        frames = std::min(frames, m_ringFrames - (m_writtenFrames - m_playedFrame));
        first = m_writtenFrames;
    }
    qint64 filled = 0;
    bool whole = true;
    // Once read returns a short piece, later pieces are skipped so that the written frames stay
    // contiguous.
    forEachRingPiece(first, frames, [&](float* ring, qint64, qint64 piece) {
        if (!whole)
            return;
        const qint64 put = read(ring, piece);
        filled += put;
        whole = put == piece;
    });
    QMutexLocker lock(&m_mutex);
    // A reset meanwhile drops what was read for the session before it.
    if (session != m_session || m_writtenFrames != first)
        return 0;
    // Only now do the frames become visible to Consume, Deliverable and IsReady, which read up to
    // the written count.
    m_writtenFrames += filled;
    return filled;
}

void cPlayerStream::AddEvent(quint64 session, qint64 frame, const StreamEvent& event) {
    QMutexLocker lock(&m_mutex);
    if (session != m_session)
        return;
    StreamEvent stamped = event;
    stamped.Player = m_player;
    stamped.Session = session;
    // The multimap keeps events at the same frame in the order they were added; player and session
    // are stamped on a copy.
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
    // Counted from the mix position, not the played one: what has been mixed is no longer ahead.
    const qint64 buffered = m_writtenFrames - m_readFrame;
    return m_producerDone || buffered >= m_startFrames;
}

bool cPlayerStream::NeedsFill() const {
    QMutexLocker lock(&m_mutex);
    // With a 2 second ring this asks for more once under half a second lies ahead of what has
    // played.
    return !m_producerDone && m_state != State::Idle && m_state != State::Ended &&
           m_writtenFrames - m_playedFrame < m_ringFrames / 4;
}

qint64 cPlayerStream::Deliverable() const {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing)
        return 0;
    // Once the producer is done, Consume stops at the written count itself, so the output may ask
    // for any number.
    return m_producerDone ? -1 : m_writtenFrames - m_readFrame;
}

bool cPlayerStream::Start(qint64 outputFrame) {
    QMutexLocker lock(&m_mutex);
    // With no pending start, or a state that cannot start, this only reports whether it already
    // plays.
    if (!m_startRequested || (m_state != State::Loading && m_state != State::Paused))
        return m_state == State::Playing;
    m_startRequested = false;
    m_state = State::Playing;
    // A resume after Pause keeps the first start; clearLocked sets it back to -1 for the next
    // play.
    if (m_startedAtOutputFrame < 0) {
        m_startedAtNs = Clock::steadyNs();
        m_startedAtOutputFrame = outputFrame;
    }
    return true;
}

qint64 cPlayerStream::fadeEndLocked() const {
    return m_fadeStart < 0 ? -1 : m_fadeStart + m_fadeFrames;
}

float cPlayerStream::fadeAtLocked(qint64 frame) const {
    if (m_fadeStart < 0 || frame < m_fadeStart)
        return 1.0f;
    // Linear: a fade of 4800 frames from frame 10000 gives 0.5 at frame 12400 and 0 from 14800 on.
    return std::max(0.0f, 1.0f - float(frame - m_fadeStart) / float(m_fadeFrames));
}

namespace {

// out = ring * gain, or out += ring * gain. Written over at full gain, the ring is copied as it is.
void putScaled(float* out, const float* ring, qint64 samples, float gain,
               cPlayerStream::MixInto into) {
    if (into == cPlayerStream::MixInto::Add) {
        for (qint64 i = 0; i < samples; ++i)
            out[i] += ring[i] * gain;
    } else if (gain == 1.0f) {
        std::copy_n(ring, samples, out);
    } else {
        for (qint64 i = 0; i < samples; ++i)
            out[i] = ring[i] * gain;
    }
}

} // namespace

// Each piece of the ring at once; the gain is the same for every frame before a fade.
void cPlayerStream::copyOutLocked(qint64 frames, float* mix, MixInto into) {
    if (!mix)
        return;
    forEachRingPiece(m_readFrame, frames, [&](const float* ring, qint64 done, qint64 piece) {
        float* out = mix + done * kChannels;
        const qint64 first = m_readFrame + done;
        // A piece that ends at or before the fade start takes one gain for all its frames;
        // otherwise each frame gets its own.
        if (m_fadeStart < 0 || first + piece <= m_fadeStart) {
            putScaled(out, ring, piece * kChannels, m_gain, into);
            return;
        }
        for (qint64 i = 0; i < piece; ++i)
            putScaled(out + i * kChannels, ring + i * kChannels, kChannels,
                      m_gain * fadeAtLocked(first + i), into);
    });
}

qint64 cPlayerStream::Consume(qint64 outputFrame, qint64 frames, float* mix, MixInto into) {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing)
        return 0;
    // Past the end of a fade there is nothing more to give.
    const qint64 end =
        m_fadeStart < 0 ? m_writtenFrames : std::min(m_writtenFrames, fadeEndLocked());
    // Example: written 20000, fade ending at 14800, mixed 14000 and 1024 asked: 800 frames are
    // taken.
    const qint64 taken = std::clamp<qint64>(end - m_readFrame, 0, frames);
    copyOutLocked(taken, mix, into);
    // Records which stream frames went to which output frames, so that Hear and RewindTo can map
    // them back.
    m_timeline.Add(outputFrame, m_readFrame, taken);
    m_readFrame += taken;
    return taken;
}

// Everything there is to give has been mixed: what falls at the frame after it falls where the
// last frame mixed ends.
bool cPlayerStream::mixedAllLocked() const {
    // Either the producer's last frame or the fade's end has been mixed.
    return (m_producerDone && m_readFrame >= m_writtenFrames) ||
           (m_fadeStart >= 0 && m_readFrame >= fadeEndLocked());
}

qint64 cPlayerStream::dueOutputFrameLocked(qint64 frame) const {
    // A frame already mixed maps through the timeline; the frame just past the mix counts only
    // when nothing more will be mixed, as it then falls where the mix ends.
    if (frame < m_readFrame || (frame == m_readFrame && mixedAllLocked()))
        return m_timeline.OutputFrameOf(frame);
    return -1;
}

void cPlayerStream::endLocked(int code, int value, qint64 frame, qint64 playedAtNs) {
    StreamEvent ended;
    ended.Player = m_player;
    ended.Session = m_session;
    ended.Code = code;
    ended.Position = seconds(frame);
    ended.Value = value;
    ended.PlayedAtNs = playedAtNs;
    // Pending events are dropped: nothing else goes out after an end, and Hear stops on the Ended
    // state.
    m_events.clear();
    m_state = State::Ended;
    m_consumedFrames = frame;
    m_sink(ended);
}

void cPlayerStream::reportTimeLocked(qint64 played) {
    if (m_state != State::Playing || played < m_nextReport)
        return;
    const qint64 step = qint64(kTimeReportSeconds * m_sampleRate);
    // Keeps the grid when reports are skipped: with phase 2000 and step 4800, played 7000 gives
    // next 2001 + 2 × 4800 = 11601.
    m_nextReport = m_reportPhase + 1 + ((played - m_reportPhase - 1) / step + 1) * step;
    if (!m_timeReportsWanted)
        return;
    StreamEvent report;
    report.Player = m_player;
    report.Session = m_session;
    report.Code = PlayerCodes::kEventTimeReport;
    report.Position = seconds(played);
    m_sink(report);
}

void cPlayerStream::Hear(qint64 outputFrame, const OutputClock& clock) {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing && m_state != State::Paused)
        return;
    // The device time of the first frame is taken once the output has reached it, and only once.
    if (m_startedAtDeviceNs == 0 && m_startedAtOutputFrame >= 0 &&
        m_startedAtOutputFrame <= outputFrame)
        m_startedAtDeviceNs = clock.NsOf(m_startedAtOutputFrame);
    while (true) {
        const qint64 fadeEnd = fadeEndLocked();
        // Events at or before the fade end go first, so an event at the very end still goes out
        // before the stream ends.
        const bool eventFirst =
            !m_events.empty() && (fadeEnd < 0 || m_events.begin()->first <= fadeEnd);
        const qint64 frame = eventFirst ? m_events.begin()->first : fadeEnd;
        const qint64 at = frame < 0 ? -1 : dueOutputFrameLocked(frame);
        // Events are taken in frame order and the loop stops at the first whose output frame has
        // not played yet.
        if (at < 0 || at > outputFrame)
            break;
        // Stored before the event goes out: a listener reads the position as soon as it hears.
        m_consumedFrames = frame;
        // The fade's end reports value 1, an empty event value 0; either ends the stream and drops
        // what remains.
        if (!eventFirst || m_events.begin()->second.Code == PlayerCodes::kEventEmpty) {
            endLocked(PlayerCodes::kEventEmpty, eventFirst ? 0 : 1, frame, clock.NsOf(at));
            return;
        }
        StreamEvent event = m_events.begin()->second;
        m_events.erase(m_events.begin());
        event.Position = seconds(frame);
        event.PlayedAtNs = clock.NsOf(at);
        m_sink(event);
    }
    // The played count only moves forward; timeline entries before outputFrame are dropped, as
    // those frames can no longer be remixed.
    const qint64 played = m_timeline.PlayedBefore(outputFrame);
    if (played > m_playedFrame)
        m_playedFrame = played;
    m_consumedFrames = m_playedFrame;
    reportTimeLocked(m_playedFrame);
    m_timeline.DropBefore(outputFrame);
}

void cPlayerStream::RewindTo(qint64 outputFrame) {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing && m_state != State::Paused)
        return;
    // -1 when the timeline holds no stream frame for outputFrame, and then nothing changes.
    const qint64 resume = m_timeline.CutAt(outputFrame);
    if (resume < 0)
        return;
    m_readFrame = resume;
    // A start that was mixed behind the queue now starts where the output mixes again.
    if (m_startedAtOutputFrame >= outputFrame)
        m_startedAtOutputFrame = m_state == State::Playing ? outputFrame : -1;
}

qint64 cPlayerStream::NextDueOutputFrame() const {
    QMutexLocker lock(&m_mutex);
    if (m_state != State::Playing && m_state != State::Paused)
        return -1;
    const qint64 fadeEnd = fadeEndLocked();
    // The earlier of the first event and the fade end.
    qint64 frame = m_events.empty() ? fadeEnd : m_events.begin()->first;
    if (fadeEnd >= 0)
        frame = std::min(frame, fadeEnd);
    return frame < 0 ? -1 : dueOutputFrameLocked(frame);
}
