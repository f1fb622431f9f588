#pragma once

#include "cStreamMixer.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class cSoundServerClient;
struct pa_operation;
struct pa_stream;
struct pa_time_event;

// An output to one sound device: a stream of the sound server that the server's own requests
// for audio feed with the mix, on the client's thread. While nothing plays the stream is corked
// and emptied, so the device may suspend and a start has no audio waiting ahead of it; a start
// uncorks it and writes at once. A device that stops taking audio fails rather than hold its
// players for ever.
class cSinkOutput {
public:
    // What the server keeps queued in all, and how much it asks for at a time (our wake-ups).
    // The server gives the device half of what is left over twice the request: a device asked
    // for no latency of its own runs at its smallest, which costs wake-ups there and, on a
    // busy machine, leaves it reading slower than real time.
    static constexpr int kTargetLatencyUs = 150000;
    static constexpr int kRequestUs = 50000;

    // deviceName: the server's name of the sink, empty for its default. failed runs on the
    // client thread, once: the device could not start (atStart) or stopped later.
    cSinkOutput(cStreamMixer& mixer, cSoundServerClient& client, QByteArray deviceName,
                int sampleRate, std::function<void(bool atStart, const QString&)> failed);
    ~cSinkOutput();
    cSinkOutput(const cSinkOutput&) = delete;
    cSinkOutput& operator=(const cSinkOutput&) = delete;

    // Any thread: something is to play, or its audio has come in.
    void Wake();

    // Client thread: the server is ready, opens the stream corked; the server failed; the
    // stream goes before the client stops.
    void Open();
    void ServerFailed(bool wasReady, const QString& reason);
    void Close();

private:
    static void stateChanged(pa_stream* stream, void* self);
    static void writable(pa_stream* stream, size_t bytes, void* self);
    static void uncorked(pa_stream* stream, int success, void* self);
    static void stalled(struct pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    void woken();
    void start();
    bool uncork();
    void feed();
    void goIdle();
    void armWatch(bool on);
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
    pa_time_event* m_watch = nullptr; // fires when a running stream stops asking for audio
    bool m_ready = false;             // the stream is connected
    bool m_running = false;           // uncorked and fed
    bool m_wakeWaiting = false;       // woken before the stream was ready
    bool m_restarted = false;         // uncorked again after a stall
    quint64 m_requests = 0;           // requests for audio served
    quint64 m_requestsLooked = 0;
    bool m_done = false; // failed or closed: it takes no more work
    qint64 m_idleFrames = 0;
    qint64 m_targetFrames = 0;
};
