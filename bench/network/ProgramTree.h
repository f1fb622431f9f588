#pragma once

#include "FakePlayoutClient.h"
#include "LogGoLegs.h"
#include "LogGoTree.h"
#include "MachineSoundServers.h"
#include "NetworkProgramUnderTest.h"

#include <QDateTime>
#include <QSet>

#include <memory>
#include <vector>

// The network programs of the LOG GO bench: a master that the play-out system tells "LOG CUE"
// and "LOG GO" over its control port, and slave programs (network_bench_slave) that report when
// their players are ready and, as their engines say, when they start. Every program plays the
// demo profile with its carts' audio made the bench's tone (BenchTone), each to the sink of its
// own machine's sound server; the break goes into the players first, as a master would. Each
// notes the steps of its starts into legs.
class ProgramTree : public LogGoTree {
public:
    ProgramTree(LogGoLegs& legs, const MachineSoundServers& servers);
    ~ProgramTree() override;

    const char* Name() const override { return "program"; }
    bool Start() override;
    bool Ready() const override;
    void BeforeGo() override;
    void Go() override;
    void Dump() override;

    // When slave n's engine says its first sample after the moment played; 0 when it has not.
    qint64 EngineStartAfter(int n, qint64 momentNs) const;

private:
    class ReportingSlave;

    bool makeMembers();
    bool linkPlayout();
    bool settle();
    void cue();

    LogGoLegs& m_legs;
    const MachineSoundServers& m_servers;
    QDateTime m_breakTime;
    NetworkProgramUnderTest m_master;
    std::vector<std::unique_ptr<ReportingSlave>> m_slaves;
    FakePlayoutClient m_playout;
};
