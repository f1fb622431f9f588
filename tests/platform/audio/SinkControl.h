#pragma once

#include "SoundServerQuery.h"

#include <QString>

#include <pulse/introspect.h>

// Questions and orders to the sound server about its first sink, through a connection of their
// own that they wait on (no helper process is started: a process checked by ThreadSanitizer
// must not fork once it runs threads).
namespace SinkControl {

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
    SoundServerQuery::Ask([&](pa_context* context) {
        return sinkName.isEmpty()
                   ? pa_context_get_sink_info_by_index(context, 0, found, &state)
                   : pa_context_get_sink_info_by_name(context, sinkName.constData(), found, &state);
    });
    return state;
}

// How far ahead of what plays the first sink, or the sink of that name, has rendered; -1 when
// unknown.
inline qint64 RenderedAheadUs(const QByteArray& sinkName = {}) {
    qint64 latency = -1;
    const pa_sink_info_cb_t found = [](pa_context*, const pa_sink_info* info, int, void* into) {
        if (info)
            *static_cast<qint64*>(into) = qint64(info->latency);
    };
    SoundServerQuery::Ask([&](pa_context* context) {
        return sinkName.isEmpty() ? pa_context_get_sink_info_by_index(context, 0, found, &latency)
                                  : pa_context_get_sink_info_by_name(context, sinkName.constData(),
                                                                     found, &latency);
    });
    return latency;
}

// Suspends the first sink, or lets it resume, as an operator's control would.
inline bool Suspend(bool suspend) {
    return SoundServerQuery::Ask([suspend](pa_context* context) {
        return pa_context_suspend_sink_by_index(context, 0, suspend ? 1 : 0, nullptr, nullptr);
    });
}

} // namespace SinkControl
