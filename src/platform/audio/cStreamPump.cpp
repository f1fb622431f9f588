#include "cStreamPump.h"

#include "ThreadHandOff.h"

#include <algorithm>

void cStreamPump::AddStream(const std::shared_ptr<cPlayerStream>& stream) {
    m_producers[stream->Player()] = std::make_unique<cStreamProducer>(stream, m_outputRate);
}

bool cStreamPump::waitingUnready() const {
    return std::any_of(m_producers.cbegin(), m_producers.cend(), [](const auto& entry) {
        const cPlayerStream& stream = entry.second->Stream();
        return stream.IsWaitingToStart() && !stream.IsReady();
    });
}

void cStreamPump::Load(int player, quint64 session, const QVector<PlannedItem>& plan) {
    ThreadHandOff::Post(this, [this, player, session, plan] {
        const auto it = m_producers.find(player);
        if (it != m_producers.end())
            it->second->Load(session, plan);
        Schedule();
    });
}

void cStreamPump::Stop(int player) {
    ThreadHandOff::Post(this, [this, player] {
        const auto it = m_producers.find(player);
        if (it != m_producers.end())
            it->second->Stop();
    });
}

void cStreamPump::Schedule() {
    if (!m_scheduled.exchange(true))
        ThreadHandOff::Post(this, [this] { pump(); });
}

// A round gives each stream with room a chunk; the next round comes after what was posted
// meanwhile, so that a player's load or stop never waits for other rings to fill: players that
// start together get their first audio in the same rounds.
void cStreamPump::pump() {
    m_scheduled = false;
    const bool waiting = m_onReady && waitingUnready();
    bool more = false;
    for (auto& [player, producer] : m_producers)
        more = producer->ProduceChunk() || more;
    if (waiting && !waitingUnready())
        m_onReady();
    if (more)
        Schedule();
}

void cStreamPump::WarmUp() {
    ThreadHandOff::Post(this, [this] {
        for (auto& [player, producer] : m_producers)
            producer->WarmUp();
        cItemReader::WarmUp(m_outputRate);
        m_warm = true;
    });
}
