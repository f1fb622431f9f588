#pragma once

#include <QObject>
#include <QTimer>

#include <deque>
#include <vector>

class LinkChannel;

// Gives every connection of the process its turn: the connections with input take one slice
// each in a round, for at most kTurnMs, and then the event loop has its turn, so that one
// connection's backlog delays another's answer by no more than a slice. A connection whose
// handler runs an event loop of its own is passed over until it returns, so that its input
// keeps its order.
//
// A connection whose handling wrote to a peer past that peer's cap takes nothing more (after
// the slice under way) until the peer has taken what waits for it or is gone.
class LinkScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTurnMs = 5;

    static LinkScheduler& instance();

    // The channel has input and may go on.
    void Ready(LinkChannel* channel);
    void Forget(LinkChannel* channel);
    // Written to the peer past its cap: the input being handled, if another's, waits for it.
    void SentPastCap(LinkChannel* peer);
    // The channel's input waits until the peer (itself, maybe) has come under its low mark.
    void Hold(LinkChannel* channel, LinkChannel* peer);
    // The peer is under its low mark: what waited for it goes on.
    void Drained(LinkChannel* peer);
    // Something was written to the peer: it goes to the system at the end of the turn, not a
    // block at a time as the event loop comes round.
    void Written(LinkChannel* peer);

signals:
    // A turn ended with nothing left to hand on.
    void Idle();

private:
    explicit LinkScheduler(QObject* parent);
    void enqueue(LinkChannel* channel);
    void turn();
    bool handling(const LinkChannel* channel) const;
    void release(LinkChannel* peer);
    void flushWritten();

    std::deque<LinkChannel*> m_ready;
    // The channels whose slices are under way, innermost last (nested event loops).
    std::vector<LinkChannel*> m_handling;
    std::vector<LinkChannel*> m_waiting;
    std::vector<LinkChannel*> m_written;
    QTimer m_nextTurn;
};
