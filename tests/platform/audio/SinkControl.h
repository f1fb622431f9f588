#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>

#include <functional>

// Questions and orders to the sound server about its first sink, through a connection of their
// own that they wait on (no helper process is started: a process checked by ThreadSanitizer
// must not fork once it runs threads).
namespace SinkControl {

namespace detail {

// Connects, runs the operation that ask starts and waits until it is done; false when the
// server cannot be reached in time.
inline bool Ask(const std::function<pa_operation*(pa_context*)>& ask, int timeoutMs = 5000) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "sink control");
    const QDeadlineTimer deadline(timeoutMs);
    bool done = false;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        pa_operation* operation = nullptr;
        while (!deadline.hasExpired()) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !operation && !(operation = ask(context)))
                break;
            if (operation && pa_operation_get_state(operation) != PA_OPERATION_RUNNING) {
                done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
                break;
            }
            pa_mainloop_prepare(loop, 10000);
            pa_mainloop_poll(loop);
            pa_mainloop_dispatch(loop);
        }
        if (operation)
            pa_operation_unref(operation);
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return done;
}

} // namespace detail

// "SUSPENDED", "IDLE" or "RUNNING" as the server sees its first sink, or the sink of that name;
// empty when unknown.
inline QString State(const QByteArray& sinkName = {}) {
    QString state;
    const pa_sink_info_cb_t found = [](pa_context*, const pa_sink_info* info, int, void* into) {
        if (!info)
            return;
        auto& text = *static_cast<QString*>(into);
        text = info->state == PA_SINK_SUSPENDED ? QStringLiteral("SUSPENDED")
               : info->state == PA_SINK_IDLE    ? QStringLiteral("IDLE")
               : info->state == PA_SINK_RUNNING ? QStringLiteral("RUNNING")
                                                : QString();
    };
    detail::Ask([&](pa_context* context) {
        return sinkName.isEmpty()
                   ? pa_context_get_sink_info_by_index(context, 0, found, &state)
                   : pa_context_get_sink_info_by_name(context, sinkName.constData(), found, &state);
    });
    return state;
}

// Suspends the first sink, or lets it resume, as an operator's control would.
inline bool Suspend(bool suspend) {
    return detail::Ask([suspend](pa_context* context) {
        return pa_context_suspend_sink_by_index(context, 0, suspend ? 1 : 0, nullptr, nullptr);
    });
}

} // namespace SinkControl
