#include "FakePlayoutClient.h"
#include "FakeQVTServer.h"
#include "NetworkProgramUnderTest.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;
using Program = NetworkProgramUnderTest;

// The members listen on 127.r.s.2 to .4, port 6931 each.
QString member(int host) {
    return RunLoopbackAddress(host);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kStartMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// A member of the tree: the demo profile with its own GUID, the same breaks as every other
// member, and these [Network] keys; with a QVT control port, split 1 feeds the QVT server on this
// machine at 6900 plus that port.
bool makeMember(Program& program, const QString& guid,
                const QList<QPair<QString, QString>>& network, int qvtControlPort = 0) {
    Program::Keys keys{{"General/GUID", guid}};
    for (const auto& [key, value] : network)
        keys.append({"Network/" + key, value});
    bool made = program.makeProfile(Program::shortDemo("Tree", FirstBreakOfThisRun()), keys);
    if (qvtControlPort > 0)
        made = made && program.writeKeys("Split1.ini",
                                         {{"QVT/ServerName", "127.0.0.1"},
                                          {"QVT/ControlPort", QString::number(qvtControlPort)}});
    return made;
}

TEST(NetworkTree, AMasterAndTwoSlavesFormATreeAndABreakPlaysOnEveryMember) {
    Program master(member(2));
    Program north(member(3));
    Program south(member(4));
    ASSERT_TRUE(makeMember(master, "{TREE-MASTER}",
                           {{"MasterMode", "1"},
                            {"MasterTavrinControlPort", "16969"},
                            {"AllowSlaveConnections", "1"}}));
    ASSERT_TRUE(
        makeMember(north, "{TREE-NORTH}", {{"MasterMode", "2"}, {"MasterAddress", member(2)}}));
    ASSERT_TRUE(
        makeMember(south, "{TREE-SOUTH}", {{"MasterMode", "2"}, {"MasterAddress", member(2)}}));
    master.start();
    north.start();
    south.start();

    // Both slaves greet the master and report their splits; the master counts them.
    for (const QString& from : {member(3), member(4)}) {
        ASSERT_TRUE(waitFor([&] {
            return master.communicationLog().contains(
                QStringLiteral("RecMsg:[F:%1]:+Connected AppName=\"TavrinNet3\"").arg(from));
        })) << from.toStdString();
        ASSERT_TRUE(waitFor([&] {
            return master.communicationLog().contains(
                QStringLiteral("PrcMsg:[F:%1]:SET SPLITS COUNTALL,2,0").arg(from));
        })) << from.toStdString();
    }

    // The play-out system takes control of the master; its lines go down to both slaves.
    FakePlayoutClient playout;
    ASSERT_TRUE(playout.takeControlOf(member(2), 16969, kStartMs));
    ASSERT_TRUE(waitFor([&] { return playout.lines().contains("SET SPLITS COUNTALL,6,2"); }));
    playout.send("DIS CG RG,40");
    for (Program* slave : {&north, &south})
        EXPECT_TRUE(waitFor(
            [&] { return slave->communicationLog().contains("PrcMsg:[F:002]:DIS CG RG,40"); }));

    // LOG GO plays the same break on the master and on both slaves; each slave reports its
    // play and its completion up to the master, and the master its own to the play-out system.
    playout.send("LOG GO");
    const QString played = QStringLiteral("LOG PLAYED ") +
                           FirstBreakOfThisRun().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    const QString complete = QStringLiteral("LOG PLAYCOMPLETE ") +
                             FirstBreakOfThisRun().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    for (const QString& from : {member(3), member(4)}) {
        EXPECT_TRUE(waitFor([&] {
            return master.communicationLog().contains(
                QStringLiteral("PrcMsg:[F:%1]:%2").arg(from, played));
        })) << from.toStdString();
        EXPECT_TRUE(waitFor([&] {
            return master.communicationLog().contains(
                QStringLiteral("PrcMsg:[F:%1]:%2").arg(from, complete));
        })) << from.toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return playout.lines().contains(played); }));
    EXPECT_TRUE(waitFor([&] { return playout.lines().contains(complete); }));
    EXPECT_TRUE(master.running() && north.running() && south.running());
}

TEST(NetworkTree, ARingOfThreeEntersTheLoopStateOnEveryMemberAndStopsRelaying) {
    Program a(member(2));
    Program b(member(3));
    Program c(member(4));
    // Each is the master of the next: a above b above c above a.
    ASSERT_TRUE(makeMember(
        a, "{RING-A}",
        {{"MasterMode", "2"}, {"MasterAddress", member(4)}, {"AllowSlaveConnections", "1"}}));
    ASSERT_TRUE(makeMember(
        b, "{RING-B}",
        {{"MasterMode", "2"}, {"MasterAddress", member(2)}, {"AllowSlaveConnections", "1"}}));
    ASSERT_TRUE(makeMember(
        c, "{RING-C}",
        {{"MasterMode", "2"}, {"MasterAddress", member(3)}, {"AllowSlaveConnections", "1"}}));
    a.start();
    b.start();
    c.start();
    for (Program* each : {&a, &b, &c})
        ASSERT_TRUE(waitFor([&] {
            return each->communicationLog().contains("Network loop detected");
        })) << each->address().toStdString();

    // Relays stop: a command from a new slave of one member is refused there and goes no
    // further, while a query is still answered.
    QTcpSocket slave;
    slave.connectToHost(QHostAddress(a.address()), 6931);
    ASSERT_TRUE(waitFor([&] { return slave.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    QObject::connect(&slave, &QTcpSocket::readyRead, [&] { received += slave.readAll(); });
    slave.write("DIS CG RG,40\r\nGET SYS NM\r\n");
    // The member tells a new connection its master configuration at once; the second one
    // answers the query, which comes after the refusal.
    const QByteArray configuration = ("SET SYS NM,2," + member(4) + ":6931").toLatin1();
    ASSERT_TRUE(waitFor([&] { return received.count(configuration) >= 2; }))
        << received.constData();
    EXPECT_TRUE(received.contains("+FAIL DIS CG RG,40\r\n"));
    EXPECT_TRUE(a.running() && b.running() && c.running());
    // Stopped, the others have written out all of their communication logs.
    for (Program* each : {&b, &c}) {
        each->stop();
        EXPECT_FALSE(each->communicationLog().contains("DIS CG RG,40"))
            << each->address().toStdString();
    }
}

TEST(RunningProgram, ASplitFeedsItsQVTServerWhatIsOnAir) {
    // The QVT server of split 1 on a free port of 6900 plus its control port.
    FakeQVTServer qvt;
    int controlPort = 0;
    for (int attempt = 0; attempt < 50 && controlPort == 0; ++attempt) {
        // A control port is a 16-bit signed number in the split's settings.
        const int candidate = QRandomGenerator::global()->bounded(1000, 25000);
        if (qvt.start(static_cast<quint16>(6900 + candidate)))
            controlPort = candidate;
    }
    ASSERT_GT(controlPort, 0);
    Program program(member(5));
    ASSERT_TRUE(makeMember(program, "{QVT-PROGRAM}", {}, controlPort));
    program.start();

    // The split's link connects by itself, asks for control and is granted it.
    ASSERT_TRUE(waitFor([&] { return qvt.hasController(); }));
    EXPECT_TRUE(qvt.clientName().startsWith("TavNet.")) << qvt.clientName().toStdString();

    // Asked for information, it sends what is on air now and next.
    const auto itemLines = [&] {
        return qvt.lines().filter(QRegularExpression("^SET LOG CURRENTITEMS,"));
    };
    const qsizetype before = itemLines().size();
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(waitFor([&] { return itemLines().size() > before; }));
    // The communication log reaches its file within a second.
    EXPECT_TRUE(waitFor(
        [&] { return program.communicationLog().contains("MsgIN:[QVT001]:GET_INFORMATION"); }));
    EXPECT_TRUE(program.running());
}

} // namespace
