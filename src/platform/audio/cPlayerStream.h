#pragma once

#include "cStreamTimeline.h"

#include <QMutex>
#include <QString>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

// What a stream reports as it is played; codes are PlayerCodes events.
struct StreamEvent {
    int Player = 0;
    quint64 Session = 0;
    int Code = 0;
    int Index = 0;         // list position of the item concerned
    double Position = 0.0; // seconds of the stream played when the event fell due
    int Value = 0;         // error code of an error event
    QString Text;
    qint64 PlayedAtNs = 0; // when its frame played, on Clock::steadyNs; 0 when not known
};

using StreamEventSink = std::function<void(const StreamEvent&)>;

// When the frames of an output play: frame Frame at Ns on Clock::steadyNs, Rate frames a second.
struct OutputClock {
    qint64 Frame = 0;
    qint64 Ns = 0;
    int Rate = 1;
    qint64 NsOf(qint64 frame) const { return Ns + (frame - Frame) * 1'000'000'000LL / Rate; }
};

// The audio on its way from one player's producer to its output: a ring of stereo frames,
// the events that fall due at given frames, and the play state. The producer writes on the
// engine thread, the output reads on its own thread and the player steers it from the main
// thread; one mutex keeps them apart, held only for copies out of the ring. The producer fills
// the ring past what has been written without it, as nothing else touches that part.
//
// An output mixes ahead of what plays (a sound device keeps some audio queued), so the stream
// keeps two places: how far it has been mixed, and how far it has played. Events fall due, and
// the position moves, as the frames play. What was mixed but has not played yet stays in the
// ring, so that the output can mix it again from an earlier frame when the mix changes.
class cPlayerStream {
public:
    enum class State { Idle, Loading, Playing, Paused, Ended };

    cPlayerStream(int player, int sampleRate, StreamEventSink sink);

    int Player() const { return m_player; }
    int SampleRate() const { return m_sampleRate; }

    // Engine side, once after start-up: the system gives the pages of the part of the ring a
    // play fills before it can start now, not one by one in the play's own first moments. Only
    // while nothing plays; frames once written are left as they are.
    void PrepareRing();

    // Player side.
    // Drops what it holds; the producer fills it for session. Time reports fall just as each
    // tenth of a second of lengthFrames remains to play (each tenth from the start when
    // unknown), so that a check of the time left sees each step as it begins.
    void Reset(quint64 session, qint64 lengthFrames = 0);
    void Stop();
    void Pause();
    void SetGain(float gain);
    // A fade to silence over frames from startFrame (never before what has played); the stream
    // ends with it.
    void SetFade(qint64 startFrame, qint64 frames);
    // Whether time reports go out at all: each one wakes the thread that hears the stream, and
    // nobody may be listening. Events and the position go on either way.
    void SetTimeReportsWanted(bool wanted) { m_timeReportsWanted = wanted; }
    // The frames played so far.
    qint64 ConsumedFrames() const { return m_consumedFrames.load(); }
    // When (Clock::steadyNs) and at which output frame the first frame of the play was mixed
    // (for measurements).
    qint64 StartedAtNs() const { return m_startedAtNs.load(); }
    qint64 StartedAtOutputFrame() const { return m_startedAtOutputFrame.load(); }
    // When the first frame played on the device, once it has.
    qint64 StartedAtDeviceNs() const { return m_startedAtDeviceNs.load(); }

    // Producer side; each call is ignored once the session has moved on.
    quint64 Session() const;
    qint64 FreeFrames(quint64 session) const;
    qint64 WrittenFrames(quint64 session) const;
    void Write(quint64 session, const float* stereo, qint64 frames);
    // Up to frames frames put straight into the ring by read(at, n), which puts up to n frames
    // at at and returns how many; it runs for each stretch of the ring in turn while it fills
    // them whole. The ring is not locked while it runs: only the producer writes past what has
    // been written, and the output reads only what has. Returns the frames written.
    qint64 Fill(quint64 session, qint64 frames, const std::function<qint64(float*, qint64)>& read);
    void AddEvent(quint64 session, qint64 frame, const StreamEvent& event);
    void SetProducerDone(quint64 session);

    // Output side.
    bool IsPlaying() const;
    bool IsWaitingToStart() const;
    bool IsReady() const; // enough audio to start (see SetStartFrames), or all of it
    // Little audio left ahead and more to come: time the producer filled it again.
    bool NeedsFill() const;
    // Frames it can give now; -1 when it can give any number (it ends within them).
    qint64 Deliverable() const;
    void RequestStart(); // the start (or resume) waits for the output's next batch
    // What it holds before it is ready to start (IsReady), unless it holds all it will have: an
    // output that takes more than that at once would play silence where the rest was to come.
    void SetStartFrames(qint64 frames);
    // True when it now plays, from outputFrame on.
    bool Start(qint64 outputFrame);
    // How Consume puts its frames into the mix: added to what is there, or written over it.
    enum class MixInto { Add, Replace };
    // Mixes up to frames frames (with gain and fade) into mix when given, from outputFrame on;
    // returns the frames taken. Nothing falls due here: that waits until they play.
    qint64 Consume(qint64 outputFrame, qint64 frames, float* mix, MixInto into = MixInto::Add);
    // The output plays outputFrame now (clock says when each frame plays): raises the events
    // that have fallen due and moves the position on.
    void Hear(qint64 outputFrame, const OutputClock& clock);
    // The output mixes again from outputFrame on, which has not played yet: the stream goes
    // back to the frame it was to play there.
    void RewindTo(qint64 outputFrame);
    // The output frame of the next event that falls due within what was mixed, time reports
    // aside; -1 when there is none.
    qint64 NextDueOutputFrame() const;

private:
    void clearLocked();
    bool mixedAllLocked() const;
    qint64 dueOutputFrameLocked(qint64 frame) const;
    qint64 fadeEndLocked() const;
    void endLocked(int code, int value, qint64 frame, qint64 playedAtNs);
    void reportTimeLocked(qint64 played);
    void copyOutLocked(qint64 frames, float* mix, MixInto into);
    // Calls piece(ring, done, frames) for each stretch of the ring that holds frames frames from
    // frame first on, in order: where it starts in the ring and how many frames came before.
    template <typename Piece> void forEachRingPiece(qint64 first, qint64 frames, Piece piece) {
        for (qint64 done = 0; done < frames;) {
            const qint64 at = (first + done) % m_ringFrames;
            const qint64 stretch = std::min(frames - done, m_ringFrames - at);
            piece(m_ring.get() + at * kChannels, done, stretch);
            done += stretch;
        }
    }
    float fadeAtLocked(qint64 frame) const;
    double seconds(qint64 frames) const { return double(frames) / m_sampleRate; }

    static constexpr int kChannels = 2;

    const int m_player;
    const int m_sampleRate;
    const StreamEventSink m_sink;

    mutable QMutex m_mutex;
    quint64 m_session = 0;
    State m_state = State::Idle;
    // Only frames once written are read, so the ring is never cleared: of a player that never
    // plays, only what PrepareRing() readies is touched.
    std::unique_ptr<float[]> m_ring;
    qint64 m_ringFrames;
    qint64 m_readFrame = 0;   // total frames mixed since the reset
    qint64 m_playedFrame = 0; // of which played; the ring keeps everything from here on
    qint64 m_writtenFrames = 0;
    bool m_producerDone = false;
    bool m_startRequested = false;
    qint64 m_startFrames;
    std::multimap<qint64, StreamEvent> m_events; // by frame, in the order they were added
    qint64 m_nextReport = 0;
    qint64 m_reportPhase = 0; // frames past whole report steps of the play's length
    float m_gain = 1.0f;
    qint64 m_fadeStart = -1;
    qint64 m_fadeFrames = 0;
    cStreamTimeline m_timeline;
    std::atomic<bool> m_timeReportsWanted{true};
    std::atomic<qint64> m_consumedFrames{0};
    std::atomic<qint64> m_startedAtNs{0};
    std::atomic<qint64> m_startedAtOutputFrame{-1};
    std::atomic<qint64> m_startedAtDeviceNs{0};
};
