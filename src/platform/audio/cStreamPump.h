#pragma once

#include "cStreamProducer.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The engine thread's worker: fills every player's stream, a chunk of each in turn, whenever
// one is loaded or an output finds one running low.
class cStreamPump : public QObject {
    Q_OBJECT
public:
    explicit cStreamPump(int outputRate) : m_outputRate(outputRate) {}
    ~cStreamPump() override;

    void AddStream(const std::shared_ptr<cPlayerStream>& stream);
    // Runs on the engine thread when a stream that waits to start has its first audio, whether
    // its start was asked for before the pump began to fill it or while it filled, so that its
    // output need not wait for its next request. Set before the pump moves to its thread.
    void SetOnReady(std::function<void()> onReady) { m_onReady = std::move(onReady); }
    // The steering thread's: loads and stops wait, in the order given, until Commit hands them to
    // the engine thread in one command, so that a handler that loads several players wakes that
    // thread once, when it is done, rather than lose its CPU to it after the first.
    void Load(int player, quint64 session, const QVector<PlannedItem>& plan);
    void Stop(int player);
    void Commit();
    // Thread-safe: runs a round on the engine thread.
    void Schedule();
    // Readies on the engine thread what a first play needs, before any play is loaded.
    void WarmUp();
    bool IsWarm() const { return m_warm; } // any thread

private:
    void pump();
    // The streams without their start's audio as a round begins; whether the round gave one of
    // them that waits to start what it needs.
    std::vector<const cPlayerStream*> streamsWithoutTheirStartsAudio() const;
    static bool aStartHasItsAudioNow(const std::vector<const cPlayerStream*>& unready);
    // Runs command on the engine thread, counted while it waits there.
    template <class Command> void postCommand(Command command);

    const int m_outputRate;
    std::map<int, std::unique_ptr<cStreamProducer>> m_producers;
    std::function<void()> m_onReady;
    std::vector<std::function<void()>> m_uncommitted; // the steering thread's
    std::atomic<bool> m_scheduled{false};
    std::atomic<int> m_commandsWaiting{0}; // posted loads, stops and the warm-up not yet run
    std::atomic<bool> m_warm{false};
};
