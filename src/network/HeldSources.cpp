/*
 * Keeps per source the paused link, the job making its answer and the lines it sent meanwhile.
 * Hold pauses the link and ties the job to the link's Gone; Keep queues lines; Release ends the
 * job, replays the queue through the handler and then resumes the link.
 */
#include "HeldSources.h"

#include "HeldAnswer.h"
#include "LinkChannel.h"

HeldSources::HeldSources(LineHandler handler) : m_handler(std::move(handler)) {}

HeldSources::~HeldSources() {
    for (const auto& [source, held] : m_held)
        endJob(held);
}

bool HeldSources::IsHeld(std::int32_t source) const {
    return m_held.count(source) > 0;
}

bool HeldSources::IsHeldBy(std::int32_t source, const LinkChannel* channel) const {
    const auto found = m_held.find(source);
    return found != m_held.end() && found->second.channel == channel;
}

void HeldSources::Hold(std::int32_t source, LinkChannel* channel, HeldAnswer* job) {
    // An existing entry is reused: its kept lines stay and its earlier job is cancelled first.
    Held& held = m_held[source];
    endJob(held);
    held.channel = channel;
    held.job = job;
    // The job is the connection's context, so the connection ends with the job; IsHeldBy stops a
    // replaced link's Gone from releasing the new one.
    held.gone = QObject::connect(channel, &LinkChannel::Gone, job, [this, source, channel] {
        if (IsHeldBy(source, channel))
            Release(source);
    });
    channel->HoldInput();
}

void HeldSources::Keep(std::int32_t source, const QString& line) {
    m_held[source].lines.append(line);
}

void HeldSources::Release(std::int32_t source) {
    const auto found = m_held.find(source);
    if (found == m_held.end())
        return;
    // Erased before any line is handled, so a Hold made from the handler creates a fresh entry
    // that the lookup below finds.
    Held released = std::move(found->second);
    m_held.erase(found);
    endJob(released);
    for (qsizetype i = 0; i < released.lines.size(); ++i) {
        m_handler(source, released.lines[i]);
        const auto again = m_held.find(source);
        if (again != m_held.end()) {
            // Nothing came from the source meanwhile: its link was held all along.
            again->second.lines = released.lines.mid(i + 1);
            if (released.channel && released.channel != again->second.channel)
                released.channel->ResumeInput();
            return;
        }
    }
    if (released.channel)
        released.channel->ResumeInput();
}

void HeldSources::endJob(const Held& held) {
    QObject::disconnect(held.gone);
    // Later: the job may be the one whose signal is being handled.
    if (held.job) {
        held.job->Cancel();
        held.job->deleteLater();
    }
}
