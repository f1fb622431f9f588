#pragma once

#include "cStreamProducer.h"

#include <QObject>

#include <atomic>
#include <map>
#include <memory>

// The engine thread's worker: fills every player's stream, a chunk of each in turn, whenever
// one is loaded or an output finds one running low.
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
