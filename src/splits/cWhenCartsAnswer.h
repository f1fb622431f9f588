#pragma once

#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>

class IPlayoutAudio;

// Work that asks the item store about single carts (a break's load, its play, a cart group's),
// run once the store answers such questions at once: at a large catalogue its first read runs
// on a thread of its own for a while after the start, and the main thread shows the window and
// serves its links meanwhile instead of waiting. The work runs in the order given, at once when
// the store answers already and nothing given before still waits; work that waited runs one
// work a turn of the event loop.
class cWhenCartsAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Run(const IPlayoutAudio* store, std::function<void()> work);
    // As Run, but while the work that waited still runs, behind it in a turn of its own, even
    // when a work that waited gives it: work that can come later (a window's drawing) holds no
    // turn of another.
    void RunInATurnOfItsOwn(const IPlayoutAudio* store, std::function<void()> work);
    // Whether work given now would wait.
    bool Waits(const IPlayoutAudio* store) const;
    // The work still waiting is dropped, and from now on work runs as it is given: the
    // program is letting the store go, and nothing that waits would ever run.
    void Drop();

private:
    void runWaiting();
    void runNext();

    std::deque<std::function<void()>> m_waiting;
    bool m_running = false;
    // The store answers and the work that waited runs, a turn at a time.
    bool m_releasing = false;
    bool m_dropped = false;
    QMetaObject::Connection m_answering;
};
