#pragma once

#include "SoundServerQuery.h"

#include <QString>

#include <pulse/introspect.h>

// Questions and orders to the sound server about its first sink, through a connection of their
// own that they wait on (no helper process is started: a process checked by ThreadSanitizer
// must not fork once it runs threads). The server is the one the environment names, or the one
// at the address given.
namespace SinkControl {

// Hands found what the server says of its first sink, or of the sink of that name, with into.
template <class Into>
void askSinkInfo(const QByteArray& sinkName, const QByteArray& server, pa_sink_info_cb_t found,
                 Into& into) {
    SoundServerQuery::Ask(
        [&](pa_context* context) {
            return sinkName.isEmpty() ? pa_context_get_sink_info_by_index(context, 0, found, &into)
                                      : pa_context_get_sink_info_by_name(
                                            context, sinkName.constData(), found, &into);
        },
        SoundServerQuery::kTimeoutMs, server);
}

// "SUSPENDED", "IDLE" or "RUNNING" as the server sees its first sink, or the sink of that name;
// empty when unknown.
inline QString State(const QByteArray& sinkName = {}, const QByteArray& server = {}) {
    QString state;
    askSinkInfo(
        sinkName, server,
        [](pa_context*, const pa_sink_info* info, int, void* into) {
            if (!info)
                return;
            auto& text = *static_cast<QString*>(into);
            text = info->state == PA_SINK_SUSPENDED ? QStringLiteral("SUSPENDED")
                   : info->state == PA_SINK_IDLE    ? QStringLiteral("IDLE")
                   : info->state == PA_SINK_RUNNING ? QStringLiteral("RUNNING")
                                                    : QString();
        },
        state);
    return state;
}

// How far ahead of what plays the first sink, or the sink of that name, has rendered; -1 when
// unknown.
inline qint64 RenderedAheadUs(const QByteArray& sinkName = {}, const QByteArray& server = {}) {
    qint64 latency = -1;
    askSinkInfo(
        sinkName, server,
        [](pa_context*, const pa_sink_info* info, int, void* into) {
            if (info)
                *static_cast<qint64*>(into) = qint64(info->latency);
        },
        latency);
    return latency;
}

// How many streams the server's sinks have, corked or playing; -1 when unknown.
inline int StreamCount(const QByteArray& server = {}) {
    int count = -1;
    const bool answered = SoundServerQuery::Ask(
        [&](pa_context* context) {
            count = 0;
            return pa_context_get_sink_input_info_list(
                context,
                [](pa_context*, const pa_sink_input_info* info, int, void* into) {
                    if (info)
                        ++*static_cast<int*>(into);
                },
                &count);
        },
        SoundServerQuery::kTimeoutMs, server);
    return answered ? count : -1;
}

// Suspends the first sink, or lets it resume, as an operator's control would.
inline bool Suspend(bool suspend) {
    return SoundServerQuery::Ask([suspend](pa_context* context) {
        return pa_context_suspend_sink_by_index(context, 0, suspend ? 1 : 0, nullptr, nullptr);
    });
}

} // namespace SinkControl
