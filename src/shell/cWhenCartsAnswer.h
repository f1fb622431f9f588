#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <vector>

class IPlayoutAudio;

// Start-up work that asks the item store about single carts, run once the store answers such
// questions at once: at a large catalogue its first read runs on a thread of its own for a
// while, and the main thread shows the window and serves its links meanwhile instead of
// waiting. The work runs in the order given, at once when the store answers already.
class cWhenCartsAnswer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Run(const IPlayoutAudio* store, std::function<void()> work);
    // The work still waiting is dropped: the program is letting the store go.
    void Drop();

private:
    void runWaiting();

    std::vector<std::function<void()>> m_waiting;
    QMetaObject::Connection m_answering;
};
