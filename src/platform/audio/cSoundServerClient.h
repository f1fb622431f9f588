#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_defer_event;
struct pa_mainloop_api;
struct pa_threaded_mainloop;

// One connection to the sound server, served by a thread of its own (the client library's
// threaded main loop, named AudioOutput): the streams, the server's requests for audio and
// the work posted from other threads all run there, one at a time.
class cSoundServerClient {
public:
    // Both run on the client thread. failed: the server could not be reached (wasReady false)
    // or the connection was lost later; reason says why.
    cSoundServerClient(std::function<void()> ready,
                       std::function<void(bool wasReady, const QString& reason)> failed);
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
    static void postedDue(pa_mainloop_api* api, pa_defer_event* event, void* self);
    void connect();
    void runPosted();

    const std::function<void()> m_ready;
    const std::function<void(bool, const QString&)> m_failed;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_defer_event* m_postedEvent = nullptr;
    bool m_running = false; // the thread runs (owner's thread)
    bool m_wasReady = false;
    bool m_reported = false; // failed has run

    std::mutex m_postedMutex; // also orders each hand-off for ThreadSanitizer
    std::vector<std::function<void()>> m_posted;
    bool m_stopped = false;
};
