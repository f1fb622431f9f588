/*
 * Gives each question to the sound server its own PulseAudio main loop and context. Ask drives
 * that loop by hand until the operation ends, the context fails or the deadline passes, then tears
 * it all down. List asks for the server info and the sink list on one connection. Both answers are
 * gathered into one Sinks through the callbacks' userdata pointer. It returns an empty Sinks
 * unless the list operation finishes.
 */
#include "SoundServerQuery.h"

#include <QDeadlineTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <algorithm>

namespace SoundServerQuery {

bool Ask(const std::function<pa_operation*(pa_context*)>& ask, int timeoutMs,
         const QByteArray& server) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "sound server query");
    // Started before connecting, so the connection's time counts against timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    bool done = false;
    // No server is started on our behalf, as the audio engine's own connection asks.
    if (pa_context_connect(context, ServerOrDefault(server), PA_CONTEXT_NOAUTOSPAWN, nullptr) >=
        0) {
        pa_operation* operation = nullptr;
        while (!deadline.hasExpired()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            // ask is called once, the first time the context is ready. A null operation ends the
            // wait with false.
            if (state == PA_CONTEXT_READY && !operation && !(operation = ask(context)))
                break;
            // Only PA_OPERATION_DONE counts. A cancelled operation returns false.
            if (operation && pa_operation_get_state(operation) != PA_OPERATION_RUNNING) {
                done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
                break;
            }
            // A poll timeout of 10000 µs wakes the loop at least every 10 ms, so the deadline is
            // checked even when the server sends nothing.
            pa_mainloop_prepare(loop, 10000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
        if (operation)
            pa_operation_unref(operation);
    }
    // Runs whether or not the connect succeeded.
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return done;
}

QString Sinks::DefaultDescription() const {
    const auto found = std::find_if(All.cbegin(), All.cend(),
                                    [&](const Sink& sink) { return sink.Name == DefaultName; });
    // Empty when no listed sink bears the default's name, including when no default name was
    // given.
    return found == All.cend() ? QString() : found->Description;
}

Sinks List(int timeoutMs) {
    Sinks sinks;
    // Captureless lambdas, so they convert to the C callback types; the Sinks reaches them only
    // through userdata.
    const pa_server_info_cb_t server = [](pa_context*, const pa_server_info* info, void* into) {
        if (info && info->default_sink_name)
            static_cast<Sinks*>(into)->DefaultName = info->default_sink_name;
    };
    // Called once for each sink and once more with null info at the list's end, which the check
    // skips.
    const pa_sink_info_cb_t sink = [](pa_context*, const pa_sink_info* info, int, void* into) {
        if (info)
            static_cast<Sinks*>(into)->All.append(
                {info->index, info->name, QString::fromUtf8(info->description)});
    };
    const bool answered = Ask(
        [&](pa_context* context) {
            // Answered in the order asked: the default is known once the list is done.
            if (pa_operation* asked = pa_context_get_server_info(context, server, &sinks))
                pa_operation_unref(asked);
            return pa_context_get_sink_info_list(context, sink, &sinks);
        },
        timeoutMs);
    // Sinks already gathered are dropped when the list does not finish.
    if (!answered)
        return {};
    std::sort(sinks.All.begin(), sinks.All.end(),
              [](const Sink& a, const Sink& b) { return a.Index < b.Index; });
    return sinks;
}

} // namespace SoundServerQuery
