/*
 * Runs the sound server's threaded main loop and hands work to its thread from any other. Post
 * queues work under a mutex and raises an eventfd, which the loop watches and answers by running
 * the whole queue in order. Start queues the connect before the loop starts, so the context is
 * made and connected on the loop's own thread, and its state callback reports ready, or a single
 * failure. Stop queues a last piece of work and disconnects, waits for the loop thread to finish
 * it, and then stops the loop.
 */
#include "cSoundServerClient.h"

#include "ThreadHandOff.h"
#include "ThreadPriority.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <future>

#include <sys/eventfd.h>
#include <unistd.h>

cSoundServerClient::cSoundServerClient(std::function<void()> ready,
                                       std::function<void(bool, const QString&)> failed,
                                       std::function<void(const QString&)> prioritised)
    : m_ready(std::move(ready)), m_failed(std::move(failed)), m_prioritised(std::move(prioritised)),
      m_loop(pa_threaded_mainloop_new()), m_postedSignal(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    pa_threaded_mainloop_set_name(m_loop, "AudioOutput");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    // With no eventfd no io event is made, and Start then reports that nothing can be handed to
    // the thread.
    if (m_postedSignal >= 0)
        m_postedEvent = api->io_new(api, m_postedSignal, PA_IO_EVENT_INPUT,
                                    &cSoundServerClient::postedDue, this);
}

cSoundServerClient::~cSoundServerClient() {
    // Stop comes first, so that no work on the loop thread still uses the context when it is
    // unreffed and the loop freed.
    Stop();
    if (m_context)
        pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
    if (m_postedSignal >= 0)
        close(m_postedSignal);
}

pa_mainloop_api* cSoundServerClient::Api() const {
    return pa_threaded_mainloop_get_api(m_loop);
}

QString cSoundServerClient::ErrorText(pa_context* context) {
    return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
}

void cSoundServerClient::Start() {
    if (!m_postedEvent) {
        m_failed(false, QStringLiteral("nothing could be handed to its thread"));
        return;
    }
    // Queued before the thread exists: the eventfd already holds a raise, so the loop's first poll
    // finds the connect.
    Post([this] { connect(); });
    // When the thread cannot start, m_running stays false, and Stop then only marks the client
    // stopped and drops the queue.
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        m_failed(false, QStringLiteral("its thread could not start"));
        return;
    }
    m_running = true;
}

void cSoundServerClient::connect() {
    const QString obtained = ThreadPriority::RaiseCallingThread();
    if (m_prioritised)
        m_prioritised(obtained);
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    m_context = pa_context_new(Api(), name.isEmpty() ? "audio engine" : name.constData());
    pa_context_set_state_callback(m_context, &cSoundServerClient::contextStateChanged, this);
    // No server started on our behalf: without one the players go on the silent output.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 &&
        !m_reported) {
        m_reported = true;
        m_failed(false, ErrorText(m_context));
    }
}

void cSoundServerClient::contextStateChanged(pa_context* context, void* self) {
    auto& client = *static_cast<cSoundServerClient*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        client.m_wasReady = true;
        client.m_ready();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // m_reported lets failed run at most once, whether connect fails at once or the context
        // fails later.
        if (!client.m_reported) {
            client.m_reported = true;
            client.m_failed(client.m_wasReady, ErrorText(context));
        }
        break;
    default:
        break;
    }
}

void cSoundServerClient::Post(std::function<void()> work) {
    {
        const ThreadHandOff::OrderedLock lock(m_postedMutex);
        // Work posted after Stop has marked the client stopped is dropped without running.
        if (m_stopped)
            return;
        m_posted.push_back(std::move(work));
        if (m_signalled)
            return; // the loop has yet to look, and finds this too
        m_signalled = true;
    }
    const uint64_t one = 1;
    // The counter cannot overflow with one raise between reads, so the write cannot fail.
    (void)!write(m_postedSignal, &one, sizeof one);
}

void cSoundServerClient::postedDue(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t,
                                   void* self) {
    // Reading resets the eventfd's counter to zero, so the io event stops firing until the next
    // raise.
    uint64_t raised = 0;
    (void)!read(fd, &raised, sizeof raised);
    static_cast<cSoundServerClient*>(self)->runPosted();
}

// The work is taken in one swap, so that a poster waits for this thread no longer than that.
void cSoundServerClient::runPosted() {
    {
        const ThreadHandOff::OrderedLock lock(m_postedMutex);
        m_signalled = false;
        // Work posted while the taken work runs goes into the emptied m_posted, and its raise
        // makes the loop come back for it.
        m_taken.swap(m_posted);
    }
    for (const auto& work : m_taken)
        work();
    m_taken.clear();
}

void cSoundServerClient::Stop(const std::function<void()>& lastWork) {
    // Called from the loop's own thread, the wait below would never end.
    if (!m_running) {
        const ThreadHandOff::OrderedLock lock(m_postedMutex);
        m_stopped = true;
        m_posted.clear();
        return;
    }
    std::promise<void> done;
    // done stays on this stack until the wait below returns, and that happens only once the loop
    // thread has set it.
    Post([&] {
        if (lastWork)
            lastWork();
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
        ThreadHandOff::Released(&done);
        done.set_value();
    });
    {
        const ThreadHandOff::OrderedLock lock(m_postedMutex);
        // Set after the last post, so the last work is queued and every post after it is dropped.
        m_stopped = true;
    }
    done.get_future().wait();
    ThreadHandOff::Acquired(&done);
    pa_threaded_mainloop_stop(m_loop);
    m_running = false;
}
