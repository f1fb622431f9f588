#pragma once

#include "LoudStretches.h"
#include "MonitorTimeline.h"

#include <QByteArray>
#include <QtGlobal>

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
class PipeSinkRecorder;

// A recorder on the monitor of the sound server's default sink, or of the sink named, on the
// server the environment names or the one at the address given: when sound played there, as a
// listener at the device would have heard it. It records on a thread of the client library of
// its own and does not keep the sink from suspending, unless asked to keep it awake.
//
// Frames are dated by the server's answers on the recording stream (MonitorTimeline), asked
// after a delivery whenever no question is waiting, not by when they arrive: the sink hands the
// monitor what it renders ahead of playing it, and a busy server hands it on late and in bursts.
// What a rewind of the sink replaced, or the sink dropped as it suspended, is left out; a change
// heard at once is heard from where the sink rendered anew.
//
// The monitor is deaf to a sink's first rendering after it resumed and to what a rewind
// replaced: the recorder asks the sink to render 2 ms ahead, so that neither hides more than the
// first 2 ms of a start. (A sink left to the players' own latency renders 25 ms ahead, and a
// start there is heard up to 25 ms late and short by as much, however it played.)
//
// Where the sink is a pipe sink, the recorder also reads all the sink rendered from its pipe
// (PipeSinkRecorder), a record that cannot be deaf where the monitor is.
class MonitorRecorder {
public:
    // A stretch of sound, on Clock::steadyNs.
    struct Sound {
        qint64 StartNs;
        qint64 EndNs; // just past its last loud frame
    };

    enum class Sink { MaySuspend, KeptAwake };

    // How far ahead the sink is asked to render: the monitor hears nothing of a sink's first
    // rendering after it resumed, nor of what a rewind replaced, and each is a rendering long at
    // most.
    static constexpr qint64 kBlockNs = 2'000'000;

    explicit MonitorRecorder(const QByteArray& sinkName = {}, Sink sink = Sink::MaySuspend,
                             const QByteArray& server = {});
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool IsRecording() const { return m_stream != nullptr; }
    // The time up to which what played has been recorded.
    qint64 RecordedUntilNs() const;
    // The stretches of sound that played, or went on playing, between fromNs and toNs.
    std::vector<Sound> SoundsBetween(qint64 fromNs, qint64 toNs) const;
    // The stretches of silence heard between fromNs and toNs. Where the monitor got nothing (the
    // sink suspended, or its first rendering after it resumed, which the server hands to no
    // monitor) or got what a rewind of the sink replaced, nothing was heard: neither silence nor
    // sound.
    std::vector<Sound> SilencesBetween(qint64 fromNs, qint64 toNs) const;
    // When sound first played at fromNs or after; 0 when none has been recorded yet.
    qint64 FirstSoundAfter(qint64 fromNs) const;
    // What the sink rendered, read from its pipe; null where the sink is not a pipe sink.
    const PipeSinkRecorder* SinkOutput() const { return m_sinkOutput.get(); }
    // Waits until the recorder has taken all the server sent it before now: once the sink has
    // stopped, the recording holds all that played, however late a busy machine let the
    // recorder's thread read it. False when the server did not answer.
    bool CatchUp();

private:
    // The loud or the quiet stretches between fromNs and toNs; those apart by at most mergeNs
    // are one.
    std::vector<Sound> stretchesBetween(bool loud, qint64 fromNs, qint64 toNs,
                                        qint64 mergeNs) const;
    static void readable(pa_stream* stream, size_t bytes, void* self);
    static void timed(pa_stream* stream, int success, void* self);
    enum class Ask { Always, UnlessWaiting };
    // Asks the server where the sink has got to in the recording; the caller holds the loop's
    // lock, so that the answer comes after the question is queued.
    pa_operation* askTiming(pa_stream* stream, Ask ask);
    void take(const float* samples, qint64 frames);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;

    // Taken as a ThreadHandOff::OrderedLock: between the sound server's thread and the test's, the
    // thread checker does not see a plain lock order anything.
    mutable std::mutex m_mutex;
    std::deque<qint64> m_askedNs; // timing asked, not yet answered
    MonitorTimeline m_timeline;
    LoudStretches m_stretches;
    std::unique_ptr<PipeSinkRecorder> m_sinkOutput;
};
