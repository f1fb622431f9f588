#include "cStreamPump.h"

#include "ThreadHandOff.h"

#include <algorithm>

// Destroyed on the engine thread as it finishes, with loads and stops the steering thread gave
// and never committed: the end of the thread orders them, out of the checker's sight.
cStreamPump::~cStreamPump() {
    ThreadHandOff::Acquired(this);
}

void cStreamPump::AddStream(const std::shared_ptr<cPlayerStream>& stream) {
    m_producers[stream->Player()] = std::make_unique<cStreamProducer>(stream, m_outputRate);
}

std::vector<const cPlayerStream*> cStreamPump::streamsWithoutTheirStartsAudio() const {
    std::vector<const cPlayerStream*> unready;
    for (const auto& [player, producer] : m_producers) {
        if (!producer->Stream().IsReady())
            unready.push_back(&producer->Stream());
    }
    return unready;
}

// Its start may have been asked for on another thread at any moment before the round ended,
// during it as well as before it.
bool cStreamPump::aStartHasItsAudioNow(const std::vector<const cPlayerStream*>& unready) {
    return std::any_of(unready.cbegin(), unready.cend(), [](const cPlayerStream* stream) {
        return stream->IsWaitingToStart() && stream->IsReady();
    });
}

template <class Command> void cStreamPump::postCommand(Command command) {
    ++m_commandsWaiting;
    ThreadHandOff::Post(this, [this, command = std::move(command)] {
        --m_commandsWaiting;
        command();
    });
}

void cStreamPump::Load(int player, quint64 session, const QVector<PlannedItem>& plan) {
    m_uncommitted.push_back([this, player, session, plan] {
        const auto it = m_producers.find(player);
        if (it != m_producers.end())
            it->second->Load(session, plan);
        Schedule();
    });
}

void cStreamPump::Stop(int player) {
    m_uncommitted.push_back([this, player] {
        const auto it = m_producers.find(player);
        if (it != m_producers.end())
            it->second->Stop();
    });
}

void cStreamPump::Commit() {
    if (m_uncommitted.empty())
        return;
    postCommand([commands = std::move(m_uncommitted)] {
        for (const auto& command : commands)
            command();
    });
    m_uncommitted.clear();
}

void cStreamPump::Schedule() {
    if (!m_scheduled.exchange(true))
        ThreadHandOff::Post(this, [this] { pump(); });
}

// A round gives each stream with room a chunk, so that players that start together get their
// first audio in the same rounds. Once a command is posted, the next round comes after it, so
// that a player's load or stop never waits for other rings to fill; until then the rounds go on
// here, rather than each costing the thread a turn of its event loop.
void cStreamPump::pump() {
    m_scheduled = false;
    for (bool more = true; more;) {
        more = false;
        const std::vector<const cPlayerStream*> unready = streamsWithoutTheirStartsAudio();
        for (auto& [player, producer] : m_producers)
            more = producer->ProduceChunk() || more;
        if (m_onReady && aStartHasItsAudioNow(unready))
            m_onReady();
        if (more && m_commandsWaiting > 0) {
            Schedule();
            return;
        }
    }
}

void cStreamPump::WarmUp() {
    postCommand([this] {
        for (auto& [player, producer] : m_producers)
            producer->WarmUp();
        cItemReader::WarmUp(m_outputRate);
        m_warm = true;
    });
}
