#include "cSoundServerClient.h"

#include "ThreadHandOff.h"

#include <QCoreApplication>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/thread-mainloop.h>

#include <future>

cSoundServerClient::cSoundServerClient(std::function<void()> ready,
                                       std::function<void(bool, const QString&)> failed)
    : m_ready(std::move(ready)), m_failed(std::move(failed)), m_loop(pa_threaded_mainloop_new()) {
    pa_threaded_mainloop_set_name(m_loop, "AudioOutput");
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_loop);
    m_postedEvent = api->defer_new(api, &cSoundServerClient::postedDue, this);
    api->defer_enable(m_postedEvent, 0);
}

cSoundServerClient::~cSoundServerClient() {
    Stop();
    if (m_context)
        pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

pa_mainloop_api* cSoundServerClient::Api() const {
    return pa_threaded_mainloop_get_api(m_loop);
}

QString cSoundServerClient::ErrorText(pa_context* context) {
    return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
}

void cSoundServerClient::Start() {
    Post([this] { connect(); });
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        m_failed(false, QStringLiteral("its thread could not start"));
        return;
    }
    m_running = true;
}

void cSoundServerClient::connect() {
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
        const std::lock_guard lock(m_postedMutex);
        if (m_stopped)
            return;
        m_posted.push_back(std::move(work));
        ThreadHandOff::Released(&m_posted);
    }
    pa_mainloop_api* api = Api();
    if (pa_threaded_mainloop_in_thread(m_loop)) {
        api->defer_enable(m_postedEvent, 1);
        return;
    }
    pa_threaded_mainloop_lock(m_loop);
    api->defer_enable(m_postedEvent, 1);
    pa_threaded_mainloop_unlock(m_loop);
}

void cSoundServerClient::postedDue(pa_mainloop_api* api, pa_defer_event* event, void* self) {
    api->defer_enable(event, 0);
    static_cast<cSoundServerClient*>(self)->runPosted();
}

void cSoundServerClient::runPosted() {
    std::vector<std::function<void()>> due;
    {
        const std::lock_guard lock(m_postedMutex);
        ThreadHandOff::Acquired(&m_posted);
        due.swap(m_posted);
    }
    for (const auto& work : due)
        work();
}

void cSoundServerClient::Stop(const std::function<void()>& lastWork) {
    if (!m_running) {
        const std::lock_guard lock(m_postedMutex);
        m_stopped = true;
        m_posted.clear();
        return;
    }
    std::promise<void> done;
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
        const std::lock_guard lock(m_postedMutex);
        m_stopped = true;
    }
    done.get_future().wait();
    ThreadHandOff::Acquired(&done);
    pa_threaded_mainloop_stop(m_loop);
    m_running = false;
}
