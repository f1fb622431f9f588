#include "LinkFloodCases.h"

#include <QRandomGenerator>
#include <QTest>

#include <stdexcept>

namespace LinkFloodCases {

namespace {

using Program = NetworkProgramUnderTest;

constexpr int kStartMs = Program::kStartMs;

Addresses g_addresses;

// The address named, or one of this run's loopback addresses among those from firstHost on.
QString namedOrOwn(const QString& named, int firstHost, int hosts) {
    return named.isEmpty()
               ? RunLoopbackAddress(firstHost + QRandomGenerator::global()->bounded(hosts))
               : named;
}

QString peerAddress() {
    return namedOrOwn(g_addresses.peers, 200, 50);
}

// A long code, so that a flood of them costs the program about what one of lines does.
const QByteArray kKillCode = "KILL-EVERY-PLAYER-OF-EVERY-SPLIT-AND-TELL-THE-SLAVES";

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

// The next connection the program opens to the listener is the one that floods.
bool adoptNext(FloodSetup& setup) {
    const int link = setup.listener.accept(kStartMs);
    if (link < 0)
        return false;
    setup.flooder.adopt(link);
    return true;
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
    const QString master = peerAddress();
    if (!setup.listener.listen(master, 6931) ||
        !makeProgram(setup, {{"Network/MasterMode", "2"},
                             {"Network/MasterAddress", master},
                             {"Network/AllowSlaveConnections", "1"}}))
        return false;
    if (!start(setup) || !adoptNext(setup))
        return false;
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
    const quint16 port = FreshPort();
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
    const QString source = peerAddress();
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
                             "[IncomingSerialCodes]\r\n%02" +
                                 kKillCode + "%03=KILL\r\n"}}))
        return false;
    if (!start(setup) || !adoptNext(setup))
        return false;
    setup.plan.floodUnit = "\x02" + kKillCode + "\x03";
    setup.plan.echo = "KILL\r\n";
    setup.plan.echoAtFlooder = false;
    return askPings(setup);
}

bool monitorPort(FloodSetup& setup) {
    const quint16 port = FreshPort();
    if (!StartWithMonitorPort(setup, port))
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
    const QString server = peerAddress();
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
        if (!adoptNext(setup))
            return false;
    } while (!setup.flooder.waitFor("!REQUEST", kStartMs));
    if (!setup.flooder.sendAll("!GRANTED\r\n"))
        return false;
    setup.plan.floodUnit = "GET_INFORMATION\r\n";
    setup.plan.echo = "SET LOG CURRENTITEMS";
    setup.plan.echoAtFlooder = true;
    return askPings(setup);
}

} // namespace

FloodSetup::FloodSetup() : program(namedOrOwn(g_addresses.program, 40, 150)) {}

void SetAddresses(const Addresses& addresses) {
    g_addresses = addresses;
}

quint16 FreshPort() {
    return static_cast<quint16>(QRandomGenerator::global()->bounded(20000, 60000));
}

bool StartWithMonitorPort(FloodSetup& setup, quint16 port) {
    return makeProgram(setup, {{"Serial/Enabled", "1"}, {"Serial/ProfileName", "Rcs.ns3"}},
                       {{"Rcs.ns3", "[General]\r\nProfileMode=11\r\nMonitorPort=" +
                                        QByteArray::number(port) + "\r\n"}}) &&
           start(setup);
}

const std::vector<Case>& All() {
    static const std::vector<Case> cases{
        {"TreeSlave", treeSlave},
        {"TreeMaster", treeMaster},
        {"SplitServer", splitServer},
        {"PlayoutControlPort", playoutPort},
        {"ControlSource", controlSource},
        {"MonitorPort", monitorPort},
        {"QVTLink", qvtLink},
    };
    return cases;
}

const Case& Named(const char* name) {
    for (const Case& c : All()) {
        if (QByteArray(c.name) == name)
            return c;
    }
    throw std::invalid_argument(name);
}

} // namespace LinkFloodCases
