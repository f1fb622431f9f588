#pragma once

#include "cStreamProducer.h"

#include <QObject>

#include <atomic>
#include <map>
#include <memory>

// The engine thread's worker: runs every player's producer a chunk at a time, coming back
// as long as any of them has room to fill, so that the outputs on this thread get their turn.
class cStreamPump : public QObject {
    Q_OBJECT
public:
    explicit cStreamPump(int outputRate) : m_outputRate(outputRate) {}

    void AddStream(const std::shared_ptr<cPlayerStream>& stream);
    // Thread-safe: these run on the engine thread.
    void Load(int player, quint64 session, const QVector<PlannedItem>& plan);
    void Stop(int player);
    void Schedule();

private:
    void pump();

    const int m_outputRate;
    std::map<int, std::unique_ptr<cStreamProducer>> m_producers;
    std::atomic<bool> m_scheduled{false};
};
