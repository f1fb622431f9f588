#include "cStreamPump.h"

#include "ThreadHandOff.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// One wake fills every producer's stream in turn, a chunk each round, until all are full or
// done; past this much work it lets the commands queued behind it run first.
constexpr qint64 kPassBudgetNs = 20'000'000;

} // namespace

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
        pump();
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

void cStreamPump::pump() {
    m_scheduled = false;
    QElapsedTimer spent;
    spent.start();
    bool waiting = m_onReady && waitingUnready();
    bool more = true;
    while (more) {
        more = false;
        for (auto& [player, producer] : m_producers)
            more = producer->ProduceChunk() || more;
        if (waiting && !waitingUnready()) {
            waiting = false;
            m_onReady();
        }
        if (more && spent.nsecsElapsed() > kPassBudgetNs) {
            Schedule();
            return;
        }
    }
}
