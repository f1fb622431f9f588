/*
 * Builds and runs a master program and LogGoSinks::kSlaves reporting slave programs, each given
 * its sound-server and leg environment and a bench profile with its carts overwritten by the bench
 * tone. Start then connects a play-out control link to the master, waits until every slave has
 * joined and every program has settled, and cues the break. Each ReportingSlave reads its slave's
 * output lines into a set of ready players and a list of start times. Start must succeed before
 * Go, Dump, Ready or EngineStartAfter mean anything.
 */
#include "ProgramTree.h"

#include "BenchTone.h"
#include "TreeMembers.h"

#include <QProcess>

#include <algorithm>
#include <cstdio>

using BenchSupport::waitFor;
using TreeMembers::kSplitsPerMember;
using TreeMembers::kStartMs;

namespace {

// The master is told to listen for play-out control here, and linkPlayout connects to the same
// port.
constexpr int kControlPort = 16979;

} // namespace

// A slave program that reports its players' readiness and, as its engine says, their first
// samples on its output.
class ProgramTree::ReportingSlave {
public:
    explicit ReportingSlave(int host) : program(TreeMembers::address(host)) {
        program.setProgram(QStringLiteral(NETWORK_BENCH_SLAVE));
        // The lambda keeps this pointer, so each ReportingSlave is held by unique_ptr in m_slaves
        // and never moves when the vector grows.
        QObject::connect(&program.process(), &QProcess::readyReadStandardOutput, [this] {
            while (program.process().canReadLine()) {
                // Lines are "ready <player>" or "started <player> <ns>"; a missing word reads as
                // an empty array, so its number parses as 0.
                const QList<QByteArray> words = program.process().readLine().trimmed().split(' ');
                if (words.value(0) == "ready")
                    ready.insert(words.value(1).toInt());
                else if (words.value(0) == "started")
                    startedNs.push_back(words.value(2).toLongLong());
            }
        });
    }

    NetworkProgramUnderTest program;
    // Players reported ready since the last Go; Go clears it.
    QSet<int> ready;
    // Start times of every player, in arrival order and never cleared, so they span all breaks.
    std::vector<qint64> startedNs;
};

ProgramTree::ProgramTree(LogGoLegs& legs, const MachineSoundServers& servers)
    : m_legs(legs), m_servers(servers), m_breakTime(TreeMembers::firstBreak()),
      m_master(TreeMembers::address(2)) {}

namespace {

void addEnvironment(NetworkProgramUnderTest& program, const QProcessEnvironment& environment) {
    for (const QString& key : environment.keys())
        program.setEnvironment(key, environment.value(key));
}

} // namespace

ProgramTree::~ProgramTree() = default;

bool ProgramTree::makeMembers() {
    TreeMembers::runBuildUnderBench(m_master);
    addEnvironment(m_master, m_servers.PlayingOn(LogGoSinks::Master()));
    addEnvironment(m_master, m_legs.Environment(QStringLiteral("master")));
    if (!TreeMembers::make(m_master, "{BENCH-MASTER}",
                           {{"MasterMode", "1"},
                            {"MasterTavrinControlPort", QString::number(kControlPort)},
                            {"AllowSlaveConnections", "1"}},
                           m_breakTime) ||
        !BenchTone::WriteOverCarts(m_master.root()))
        return false;
    for (int n = 0; n < LogGoSinks::kSlaves; ++n) {
        // The master is host 2, so slave n runs on host 3 + n.
        auto slave = std::make_unique<ReportingSlave>(3 + n);
        addEnvironment(slave->program, m_servers.PlayingOn(LogGoSinks::Slave(n)));
        addEnvironment(slave->program,
                       m_legs.Environment(QString::fromLatin1(LogGoSinks::Slave(n))));
        if (!TreeMembers::make(slave->program, QStringLiteral("{BENCH-SLAVE-%1}").arg(n),
                               {{"MasterMode", "2"}, {"MasterAddress", m_master.address()}},
                               m_breakTime) ||
            !BenchTone::WriteOverCarts(slave->program.root()))
            return false;
        m_slaves.push_back(std::move(slave));
    }
    return true;
}

// The play-out system has control of the master, and every slave has joined it.
bool ProgramTree::linkPlayout() {
    const bool linked = waitFor(
        [&] {
            // Each poll retries the connection until it holds or kStartMs runs out.
            if (!m_playout.isConnected())
                m_playout.connectTo(m_master.address(), kControlPort, 200);
            return m_playout.isConnected();
        },
        kStartMs);
    m_playout.hello("Bench", "Play-out");
    m_playout.requestControl();
    if (!linked || !waitFor([&] { return m_playout.granted(); }, kStartMs)) {
        std::fprintf(stderr, "loggo: the master does not take the play-out system\n");
        return false;
    }
    // The master's reply once all have joined, for example "SET SPLITS COUNTALL,12,2" with two
    // slaves and four splits per member.
    const QString allThere = QStringLiteral("SET SPLITS COUNTALL,%1,%2")
                                 .arg((LogGoSinks::kSlaves + 1) * kSplitsPerMember)
                                 .arg(LogGoSinks::kSlaves);
    const bool joined = waitFor(
        [&] {
            m_playout.send("GET SPLITS COUNTALL");
            // Each outer poll sends a fresh query and gives its reply up to 300 before asking
            // again.
            return waitFor([&] { return m_playout.lines().contains(allThere); }, 300);
        },
        kStartMs);
    if (!joined)
        std::fprintf(stderr, "loggo: not every slave joined the master\n");
    return joined;
}

bool ProgramTree::Start() {
    if (!makeMembers()) {
        std::fprintf(stderr, "loggo: the programs' profiles could not be made\n");
        return false;
    }
    m_master.start();
    m_legs.SetProcess(QStringLiteral("master"), m_master.process().processId());
    for (int n = 0; n < LogGoSinks::kSlaves; ++n) {
        m_slaves[size_t(n)]->program.start();
        m_legs.SetProcess(QString::fromLatin1(LogGoSinks::Slave(n)),
                          m_slaves[size_t(n)]->program.process().processId());
    }
    // Settling is checked only after the slaves have joined, so the wait covers their whole
    // start-up.
    if (!linkPlayout() || !settle())
        return false;
    cue();
    return true;
}

// A station's programs have long finished starting up when a break goes: the first LOG GO does
// not meet them still touching their warm heaps.
bool ProgramTree::settle() {
    const bool settled = m_master.waitUntilSettled() &&
                         std::all_of(m_slaves.begin(), m_slaves.end(), [](const auto& slave) {
                             return slave->program.waitUntilSettled();
                         });
    if (!settled)
        std::fprintf(stderr, "loggo: not every program said its start-up memory had settled\n");
    return settled;
}

bool ProgramTree::Ready() const {
    // Only the slaves are counted; the master's players are not reported.
    return std::all_of(m_slaves.begin(), m_slaves.end(),
                       [](const auto& slave) { return slave->ready.size() >= kSplitsPerMember; });
}

void ProgramTree::BeforeGo() {
    m_legs.Before();
}

void ProgramTree::Go() {
    // Cleared before LOG GO so that Ready reports only the players cued after this break.
    for (auto& slave : m_slaves)
        slave->ready.clear();
    m_playout.send("LOG GO");
}

void ProgramTree::Dump() {
    m_playout.send("LOG DUMP");
    // The same break is cued again after the dump, so the next Go has players to start.
    cue();
}

// The break goes into the players, ready to start.
void ProgramTree::cue() {
    m_playout.send(QStringLiteral("LOG CUE ") +
                   m_breakTime.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")));
}

// Returns the earliest start at or after momentNs, or 0 if none; for start times {5, 12, 9} and
// moment 8 it returns 9.
qint64 ProgramTree::EngineStartAfter(int n, qint64 momentNs) const {
    qint64 first = 0;
    for (const qint64 ns : m_slaves.at(size_t(n))->startedNs)
        if (ns >= momentNs && (first == 0 || ns < first))
            first = ns;
    return first;
}
