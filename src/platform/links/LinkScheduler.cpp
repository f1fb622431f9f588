/*
 * Runs the channels that have input in rounds from one queue. Ready queues a channel and arms a
 * zero-interval single-shot timer, and each firing runs turn, which gives the queued channels one
 * workSlice each until the queue empties or kTurnMs has passed. The flags m_queued, m_waitingFor
 * and m_written on each channel mirror its place in m_ready, m_waiting and m_written, so a channel
 * sits at most once in each list. A channel held for a full peer stays out of the round until
 * Drained or Forget releases it, and the peers written to during a slice are flushed together at
 * the end of the turn.
 */
#include "LinkScheduler.h"

#include "LinkChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>

// Created on first use as a child of the application object; if that object deletes it, the
// QPointer goes null and the next call creates a new one.
LinkScheduler& LinkScheduler::instance() {
    static QPointer<LinkScheduler> scheduler;
    if (!scheduler)
        scheduler = new LinkScheduler(QCoreApplication::instance());
    return *scheduler;
}

LinkScheduler::LinkScheduler(QObject* parent) : QObject(parent) {
    // A timer rather than a posted call: the event loop looks at the sockets before it fires.
    m_nextTurn.setSingleShot(true);
    m_nextTurn.setInterval(0);
    connect(&m_nextTurn, &QTimer::timeout, this, &LinkScheduler::turn);
}

void LinkScheduler::Ready(LinkChannel* channel) {
    enqueue(channel);
    if (!m_nextTurn.isActive())
        m_nextTurn.start();
}

void LinkScheduler::enqueue(LinkChannel* channel) {
    // A channel already queued is not added again, so several Ready calls before a turn still give
    // it one place in the round.
    if (channel->m_queued)
        return;
    channel->m_queued = true;
    m_ready.push_back(channel);
}

// Drops every reference the scheduler holds to the channel. Its entry in m_handling becomes null
// rather than being erased, because turn pops that vector from the back once the slice under way
// returns. Channels waiting on it are released as well.
void LinkScheduler::Forget(LinkChannel* channel) {
    m_ready.erase(std::remove(m_ready.begin(), m_ready.end(), channel), m_ready.end());
    channel->m_queued = false;
    std::replace(m_handling.begin(), m_handling.end(), channel, static_cast<LinkChannel*>(nullptr));
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), channel), m_waiting.end());
    channel->m_waitingFor = nullptr;
    m_written.erase(std::remove(m_written.begin(), m_written.end(), channel), m_written.end());
    channel->m_written = false;
    release(channel);
}

void LinkScheduler::Written(LinkChannel* peer) {
    // Outside a slice (m_handling empty) nothing is recorded, and flushWritten never touches the
    // peer.
    if (peer->m_written || m_handling.empty())
        return;
    peer->m_written = true;
    m_written.push_back(peer);
}

void LinkScheduler::flushWritten() {
    // Moved out first, so a Written call made during a flush lands in the emptied member and not
    // in the list being walked.
    const std::vector<LinkChannel*> written = std::move(m_written);
    m_written.clear();
    for (LinkChannel* peer : written) {
        peer->m_written = false;
        peer->flush();
    }
}

bool LinkScheduler::handling(const LinkChannel* channel) const {
    return std::find(m_handling.begin(), m_handling.end(), channel) != m_handling.end();
}

void LinkScheduler::SentPastCap(LinkChannel* peer) {
    // Only the innermost slice under way is held. A write to the channel's own peer, or a write by
    // a channel that already waits, changes nothing.
    LinkChannel* current = m_handling.empty() ? nullptr : m_handling.back();
    if (current && current != peer && !current->m_waitingFor)
        Hold(current, peer);
}

void LinkScheduler::Hold(LinkChannel* channel, LinkChannel* peer) {
    // A channel is held only when the peer really is full. The first hold wins, and a channel
    // waiting on one peer is never moved to another.
    if (channel->m_waitingFor || !peer->IsFull())
        return;
    channel->m_waitingFor = peer;
    m_waiting.push_back(channel);
}

void LinkScheduler::Drained(LinkChannel* peer) {
    release(peer);
}

void LinkScheduler::release(LinkChannel* peer) {
    std::vector<LinkChannel*> released;
    // Walks the whole list, since several channels can wait on the same peer.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if ((*it)->m_waitingFor != peer) {
            ++it;
            continue;
        }
        (*it)->m_waitingFor = nullptr;
        released.push_back(*it);
        it = m_waiting.erase(it);
    }
    // Only the released channels that still have input go back into the round.
    for (LinkChannel* channel : released) {
        if (channel->hasWork())
            Ready(channel);
    }
}

void LinkScheduler::turn() {
    QElapsedTimer elapsed;
    elapsed.start();
    // Channels passed over in a row because their slices are under way further down.
    std::size_t passed = 0;
    // passed counts the channels pushed back in a row because their slice is under way further
    // down. When it equals the queue size, every entry is such a channel and the loop stops
    // instead of spinning. Example: with the queue [A, B] and A in m_handling, A goes to the back
    // and passed becomes 1; then B runs and passed returns to 0.
    while (!m_ready.empty() && passed < m_ready.size()) {
        LinkChannel* channel = m_ready.front();
        m_ready.pop_front();
        if (handling(channel)) {
            m_ready.push_back(channel);
            ++passed;
            continue;
        }
        // Cleared before the slice, so a Ready call made during it queues the channel again.
        passed = 0;
        channel->m_queued = false;
        if (!channel->hasWork())
            continue;
        // The slice may delete the channel, and the QPointer tells whether it still exists before
        // it is requeued.
        const QPointer<LinkChannel> alive(channel);
        m_handling.push_back(channel);
        channel->workSlice();
        m_handling.pop_back();
        if (alive && alive->hasWork())
            enqueue(alive);
        // The time is checked after each slice, so at least one slice runs per turn even when that
        // slice takes longer than kTurnMs.
        if (elapsed.elapsed() >= kTurnMs)
            break;
    }
    flushWritten();
    // Idle is emitted when nothing is queued. Otherwise another turn is armed, so the event loop
    // runs before the next round.
    if (m_ready.empty()) {
        emit Idle();
    } else if (passed == m_ready.size()) {
        // Only channels whose slices are under way are left: the turns they are in go on.
        m_nextTurn.stop();
    } else if (!m_nextTurn.isActive()) {
        m_nextTurn.start();
    }
}
