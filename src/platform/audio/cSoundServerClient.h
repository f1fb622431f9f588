#pragma once

#include <QString>

#include <pulse/mainloop-api.h>

#include <functional>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the sound server, served by a thread of its own (the client library's
// threaded main loop, named AudioOutput): the streams, the server's requests for audio and
// the work posted from other threads all run there, one at a time. Posting never takes the loop's
// own lock, which that thread needs back after every wait: a poster held off its CPU while it
// held that lock would hold up the server's next request for audio with it.
class cSoundServerClient {
public:
    // All run on the client thread. failed: the server could not be reached (wasReady false)
    // or the connection was lost later; reason says why. prioritised: what the thread obtained
    // when it asked for a better priority, first thing.
    cSoundServerClient(std::function<void()> ready,
                       std::function<void(bool wasReady, const QString& reason)> failed,
                       std::function<void(const QString& obtained)> prioritised = {});
    ~cSoundServerClient();
    cSoundServerClient(const cSoundServerClient&) = delete;
    cSoundServerClient& operator=(const cSoundServerClient&) = delete;

    // Starts the thread and connects; what comes of it arrives through ready or failed.
    void Start();
    // Any thread: work runs on the client thread, in the order posted; dropped once stopped.
    void Post(std::function<void()> work);
    // Runs lastWork on the client thread, disconnects and ends the thread: nothing runs there
    // after it returns.
    void Stop(const std::function<void()>& lastWork = {});

    // Client thread only.
    pa_context* Context() const { return m_context; }
    pa_mainloop_api* Api() const;
    static QString ErrorText(pa_context* context);

private:
    static void contextStateChanged(pa_context* context, void* self);
    static void postedDue(pa_mainloop_api* api, pa_io_event* event, int fd,
                          pa_io_event_flags_t flags, void* self);
    void connect();
    void runPosted();

    const std::function<void()> m_ready;
    const std::function<void(bool, const QString&)> m_failed;
    const std::function<void(const QString&)> m_prioritised;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    int m_postedSignal = -1; // an event counter the loop waits on beside the server's socket
    pa_io_event* m_postedEvent = nullptr;
    bool m_running = false; // the thread runs (owner's thread)
    bool m_wasReady = false;
    bool m_reported = false; // failed has run

    std::mutex m_postedMutex; // also orders each hand-off for ThreadSanitizer
    std::vector<std::function<void()>> m_posted;
    std::vector<std::function<void()>> m_taken; // the client thread's, kept for its room
    bool m_signalled = false; // the counter was raised and has not been read since
    bool m_stopped = false;
};
