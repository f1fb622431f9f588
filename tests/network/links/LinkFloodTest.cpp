// Every link of the running network program under a flood: one peer sends as fast as it can
// and reads nothing while another client asks every 100 ms. The other client's answers all
// come, and soon; the program's memory stays within bounds; and nothing taken in is lost.
#include "LinkFlood.h"
#include "NetworkProgramUnderTest.h"

#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Program = NetworkProgramUnderTest;

constexpr int kStartMs = Program::kStartMs;
constexpr int kFloodMs = 3000;
constexpr qint64 kFloodBytes = 8 * 1024 * 1024;
constexpr double kGrowthMb = 32.0;
// Each answer within this; the benchmark holds the 99th percentile to 100 ms on a quiet
// machine, the tests allow for one that several builds share.
constexpr double kAnswerMs = 500.0;

// The program, and where its links meet the flooder and the asker.
struct FloodSetup {
    Program program{RunLoopbackAddress(40 + QRandomGenerator::global()->bounded(150))};
    RawLink flooder;
    RawLink asker;
    RawListener listener; // for the links the program opens itself
    LinkFlood::Plan plan;
};

bool makeProgram(FloodSetup& setup, const Program::Keys& keys, const Program::Files& files = {}) {
    return setup.program.makeProfile(Program::shortDemo("Flood"), keys, files);
}

// Started and listening: a program on this machine that listens on every address (a demo, say)
// would take the connections to a port until this one listens on its own address.
bool start(FloodSetup& setup) {
    setup.program.start();
    return QTest::qWaitFor(
        [&] { return setup.program.debugLog().contains(QStringLiteral("Main window shown")); },
        kStartMs);
}

// A port that no other program on this machine is likely to listen on.
quint16 freshPort() {
    return static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 60000));
}

// A slave of the program asking "?" on 6931.
bool askPings(FloodSetup& setup) {
    if (!setup.asker.connectTo(setup.program.address(), 6931, kStartMs))
        return false;
    setup.plan.question = "?\r\n";
    setup.plan.answer = "*\r\n"; // nothing else the asker gets ends so
    // Settled once the program has answered: its greeting and questions are in.
    setup.asker.sendAll(setup.plan.question);
    return setup.asker.waitFor(setup.plan.answer, kStartMs);
}

// Lines that a master passes on to every other peer and refuses ("+FAIL") to the sender.
void floodRelayedLines(FloodSetup& setup) {
    setup.plan.floodUnit = "ZZFLOOD passed on to every other peer of the tree\r\n";
    setup.plan.echo = "ZZFLOOD";
    setup.plan.echoAtFlooder = false;
}

bool treeSlave(FloodSetup& setup) {
    if (!makeProgram(setup, {{"Network/AllowSlaveConnections", "1"}}))
        return false;
    if (!start(setup))
        return false;
    floodRelayedLines(setup);
    return setup.flooder.connectTo(setup.program.address(), 6931, kStartMs) && askPings(setup);
}

bool treeMaster(FloodSetup& setup) {
    const QString master = RunLoopbackAddress(200 + QRandomGenerator::global()->bounded(50));
    if (!setup.listener.listen(master, 6931) ||
        !makeProgram(setup, {{"Network/MasterMode", "2"},
                             {"Network/MasterAddress", master},
                             {"Network/AllowSlaveConnections", "1"}}))
        return false;
    if (!start(setup))
        return false;
    const int link = setup.listener.accept(kStartMs);
    if (link < 0)
        return false;
    setup.flooder.adopt(link);
    floodRelayedLines(setup);
    return askPings(setup);
}

bool splitServer(FloodSetup& setup) {
    if (!makeProgram(setup, {{"Network/AllowTCPControl", "1"}}))
        return false;
    if (!start(setup))
        return false;
    for (RawLink* link : {&setup.flooder, &setup.asker}) {
        if (!link->connectTo(setup.program.address(), 6951, kStartMs) ||
            !link->waitFor("+Connected", kStartMs))
            return false;
    }
    setup.plan.floodUnit = "GET TIME\r\n";
    setup.plan.echo = "SET TIME ";
    setup.plan.echoAtFlooder = true;
    setup.plan.question = "GET TIME\r\n";
    setup.plan.answer = "SET TIME ";
    return true;
}

bool playoutPort(FloodSetup& setup) {
    const quint16 port = freshPort();
    if (!makeProgram(setup, {{"Network/MasterMode", "1"},
                             {"Network/MasterTavrinControlPort", QString::number(port)}}))
        return false;
    if (!start(setup))
        return false;
    setup.plan.floodUnit = "!STATUS\r\n";
    setup.plan.echo = "!STATUS ";
    setup.plan.echoAtFlooder = true;
    setup.plan.question = "!STATUS\r\n";
    setup.plan.answer = "!STATUS ";
    for (RawLink* link : {&setup.flooder, &setup.asker}) {
        if (!link->connectTo(setup.program.address(), port, kStartMs))
            return false;
        link->sendAll(setup.plan.question);
        if (!link->waitFor(setup.plan.answer, kStartMs))
            return false;
    }
    return true;
}

// The program connects to the control source, whose kill codes it passes on to its slaves.
bool controlSource(FloodSetup& setup) {
    const QString source = RunLoopbackAddress(200 + QRandomGenerator::global()->bounded(50));
    if (!setup.listener.listen(source, 0) ||
        !makeProgram(
            setup,
            {{"Network/MasterMode", "3"},
             {"Network/AllowSlaveConnections", "1"},
             {"Serial/Enabled", "1"},
             {"Serial/Mode", "0"},
             {"Serial/RemoteAddress", source + ":" + QString::number(setup.listener.port())},
             {"Serial/ProfileName", "Station.ns3"}},
            {{"Station.ns3", "[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03\r\n"
                             "[IncomingSerialCodes]\r\n%02K%03=KILL\r\n"}}))
        return false;
    if (!start(setup))
        return false;
    const int link = setup.listener.accept(kStartMs);
    if (link < 0)
        return false;
    setup.flooder.adopt(link);
    setup.plan.floodUnit = "\x02K\x03";
    // Each code stops every player: a smaller flood does.
    setup.plan.floodBytes = kFloodBytes / 8;
    setup.plan.echo = "KILL\r\n";
    setup.plan.echoAtFlooder = false;
    return askPings(setup);
}

bool monitorPort(FloodSetup& setup) {
    const quint16 port = freshPort();
    if (!makeProgram(setup, {{"Serial/Enabled", "1"}, {"Serial/ProfileName", "Rcs.ns3"}},
                     {{"Rcs.ns3", "[General]\r\nProfileMode=11\r\nMonitorPort=" +
                                      QByteArray::number(port) + "\r\n"}}))
        return false;
    if (!start(setup))
        return false;
    const QByteArray status = "<Slave ";
    for (RawLink* link : {&setup.flooder, &setup.asker}) {
        // Each connection is told the status when it is taken.
        if (!link->connectTo(setup.program.address(), port, kStartMs) ||
            !link->waitFor(status, kStartMs))
            return false;
    }
    setup.plan.floodUnit = "<Control cmd=\"STATUS?\" />";
    setup.plan.echo = status;
    setup.plan.echoAtFlooder = true;
    setup.plan.question = setup.plan.floodUnit;
    setup.plan.answer = status;
    return true;
}

// Split 1's QVT server grants control and asks for what is on air, again and again.
bool qvtLink(FloodSetup& setup) {
    const QString server = RunLoopbackAddress(200 + QRandomGenerator::global()->bounded(50));
    const int controlPort = QRandomGenerator::global()->bounded(1000, 25000);
    if (!setup.listener.listen(server, static_cast<quint16>(6900 + controlPort)) ||
        !makeProgram(setup, {{"Network/AllowSlaveConnections", "1"}}) ||
        !setup.program.writeKeys("Split1.ini", {{"QVT/ServerName", server},
                                                {"QVT/ControlPort", QString::number(controlPort)}}))
        return false;
    if (!start(setup))
        return false;
    // The link may be opened again while the profile loads: the one that asks for control is it.
    do {
        const int link = setup.listener.accept(kStartMs);
        if (link < 0)
            return false;
        setup.flooder.adopt(link);
    } while (!setup.flooder.waitFor("!REQUEST", kStartMs));
    if (!setup.flooder.sendAll("!GRANTED\r\n"))
        return false;
    setup.plan.floodUnit = "GET_INFORMATION\r\n";
    setup.plan.echo = "SET LOG CURRENTITEMS";
    setup.plan.echoAtFlooder = true;
    return askPings(setup);
}

struct FloodCase {
    const char* name;
    bool (*prepare)(FloodSetup&);
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkUnderFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(LinkUnderFlood, OtherClientsAreAnsweredMemoryStaysBoundedAndNothingTakenInIsLost) {
    FloodSetup setup;
    ASSERT_TRUE(GetParam().prepare(setup)) << "the links did not come up";
    if (setup.plan.floodBytes == 0)
        setup.plan.floodBytes = kFloodBytes;
    setup.plan.floodMs = kFloodMs;
    const LinkFlood::Outcome outcome =
        LinkFlood::Run(setup.flooder, setup.asker, setup.plan, setup.program.process().processId());

    ASSERT_GT(outcome.unitsSent, 0);
    EXPECT_EQ(outcome.unanswered, 0);
    ASSERT_FALSE(outcome.answerMs.empty());
    EXPECT_LE(LinkFlood::Percentile(outcome.answerMs, 1.0), kAnswerMs)
        << "median " << LinkFlood::Percentile(outcome.answerMs, 0.5) << " ms of "
        << outcome.answerMs.size();
    EXPECT_LE(outcome.residentMostMb - outcome.residentBeforeMb, kGrowthMb)
        << outcome.residentBeforeMb << " MB before, " << outcome.residentMostMb << " MB at most";
    EXPECT_EQ(outcome.echoes, outcome.unitsSent);
    EXPECT_FALSE(setup.program.communicationLog().contains("Dropped:"));
    EXPECT_TRUE(setup.program.running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkUnderFlood,
    testing::Values(FloodCase{"TreeSlave", treeSlave}, FloodCase{"TreeMaster", treeMaster},
                    FloodCase{"SplitServer", splitServer},
                    FloodCase{"PlayoutControlPort", playoutPort},
                    FloodCase{"ControlSource", controlSource},
                    FloodCase{"MonitorPort", monitorPort}, FloodCase{"QVTLink", qvtLink}),
    [](const testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.name); });

} // namespace
