#pragma once

#include "SinkTiming.h"
#include "cStreamMixer.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class cSoundServerClient;
struct pa_context;
struct pa_operation;
struct pa_sink_info;
struct pa_stream;
struct pa_time_event;

// An output to one sound device: a stream of the sound server that the server's own requests
// for audio feed with the mix, on the client's thread. While nothing plays the stream is corked
// and emptied, so the device may suspend and a start has no audio waiting ahead of it; a start
// uncorks it and writes at once. While it plays, the queue keeps the device safe from running
// dry; a change of the mix is written over the queue from the frame the device is about to
// play, so that it is heard at once. Events fall due as their frames play. A device that stops
// taking audio fails rather than hold its players for ever.
class cSinkOutput {
public:
    // What the server keeps queued in all, and how much it asks for at a time (our wake-ups).
    // The server gives the device half of what is left over twice the request: a device asked
    // for no latency of its own runs at its smallest, which costs wake-ups there and, on a
    // busy machine, leaves it reading slower than real time.
    static constexpr int kTargetLatencyUs = 150000;
    static constexpr int kRequestUs = 50000;
    // What a player's stream holds before it starts here, all of it in the start's first write:
    // the queue the device is given at once and the request after it. With less, the start's
    // first write is whole only where the producer, on a thread a busy machine may hold back,
    // keeps up with the writes.
    static constexpr int kStartAheadUs = kTargetLatencyUs + kRequestUs;

    // deviceName: the server's name of the sink, empty for its default. failed runs on the
    // client thread, once: the device could not start (atStart) or stopped later.
    cSinkOutput(cStreamMixer& mixer, cSoundServerClient& client, QByteArray deviceName,
                int sampleRate, std::function<void(bool atStart, const QString&)> failed);
    ~cSinkOutput();
    cSinkOutput(const cSinkOutput&) = delete;
    cSinkOutput& operator=(const cSinkOutput&) = delete;

    // Any thread: something is to play, the mix changed, or audio has come in.
    void Wake();

    // Client thread: the server is ready, opens the stream corked; the server failed; the
    // stream goes before the client stops.
    void Open();
    void ServerFailed(bool wasReady, const QString& reason);
    void Close();

private:
    static void stateChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, size_t bytes, void* self);
    static void underflowed(pa_stream* stream, void* self);
    static void uncorked(pa_stream* stream, int success, void* self);
    static void timed(pa_stream* stream, int success, void* self);
    static void moved(pa_stream* stream, void* self);
    static void deviceDescribed(pa_context*, const pa_sink_info* info, int end, void* self);
    static void stalled(struct pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void eventDue(struct pa_mainloop_api*, pa_time_event*, const struct timeval*,
                         void* self);
    static void retryTiming(struct pa_mainloop_api*, pa_time_event*, const struct timeval*,
                            void* self);
    static void startDue(struct pa_mainloop_api*, pa_time_event*, const struct timeval*,
                         void* self);

    void woken();
    void startWhenReady();
    void start();
    size_t startBytes() const;
    bool uncork();
    void feed(bool startBatches);
    void feed(bool startBatches, size_t writable);
    bool writeMix(qint64 frames, qint64 offset, int seekMode, bool startBatches);
    void askDevice();
    void renderAnew(uint32_t device);
    void cancelDeviceQuestion();
    void askTiming();
    void timingArrived();
    bool readTiming(SinkTiming::Snapshot& timing) const;
    void remix(const SinkTiming::Snapshot& timing);
    void remixNow();
    void rewrite(const SinkTiming::Rewrite& rewrite);
    bool askedOnceSettled() const;
    qint64 lastAnswerUs() const;
    bool settledClockKnown() const;
    bool clockHolds() const;
    // The server is to be asked again shortly: its device is still resuming, or its last answer
    // disagreed with the clock and the next says which holds.
    bool clockWanted() const;
    qint64 remixMarginUs(bool fromClock) const;
    void setClock(const SinkTiming::Snapshot& timing);
    void hear();
    void armEventTimer();
    void goIdle();
    void armWatch(bool on);
    void keepWatching();
    void armTimer(pa_time_event*& timer, qint64 dueUs,
                  void (*fired)(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*));
    void fail(const QString& reason);
    void failWithServerError(const QString& what);
    void release();

    cStreamMixer& m_mixer;
    cSoundServerClient& m_client;
    const QByteArray m_deviceName;
    const int m_sampleRate;
    const std::function<void(bool, const QString&)> m_failed;
    std::atomic<bool> m_wakePosted{false};

    // Client thread only.
    pa_stream* m_stream = nullptr;
    pa_time_event* m_watch = nullptr;      // fires when a running stream stops asking for audio
    pa_time_event* m_eventTimer = nullptr; // fires when the next event's frame plays
    pa_time_event* m_retryTimer = nullptr; // asks the timing again of a device still resuming
    pa_time_event* m_startTimer = nullptr; // starts a start still without its audio, once due
    pa_operation* m_deviceAsked = nullptr; // what the device is, on its way
    bool m_ready = false;                  // the stream is connected
    bool m_running = false;                // uncorked and fed
    bool m_wakeWaiting = false;            // woken before the stream was ready
    bool m_restarted = false;              // uncorked again after a stall
    bool m_timingAsked = false;            // a timing request is on its way
    bool m_clockKnown = false;             // the server has said when the mix's frames play
    bool m_clockStale = false;             // the device ran dry: when frames play moved
    bool m_clockSettled = false;           // known from an answer asked once the device had run
    qint64 m_startedAtNs = 0;              // when the stream was last uncorked to start
    qint64 m_timingAskedAtNs = 0;
    // How long the last timing requests took to reach the server.
    std::array<qint64, 3> m_serverUs{};
    size_t m_answers = 0;
    // How long the answer the clock came from took to reach the server; none for a device still
    // resuming.
    qint64 m_clockAnswerUs = 0;
    // Whether the device takes back what it has taken when the stream is written anew; until the
    // server has said, it is not believed to.
    bool m_deviceRewinds = false;
    SinkTiming::DeviceHold m_deviceHold;
    SinkTiming::ClockCheck m_clockCheck;
    qint64 m_watchDueUs = -1;
    qint64 m_eventDueUs = -1; // when the event timer fires, -1 when it is off
    qint64 m_requestsSinceTiming = 0;
    bool m_done = false; // failed or closed: it takes no more work
    qint64 m_idleFrames = 0;
    qint64 m_targetFrames = 0;
    OutputClock m_clock;         // when the mix's frames play
    qint64 m_frameZeroIndex = 0; // the stream's byte index of output frame 0
};
