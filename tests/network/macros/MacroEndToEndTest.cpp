#include "NetworkProgramUnderTest.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;
// A loopback address of this test's own: on a fixed one, another run of the suite on the same
// machine would take the port, or its clients would reach this program.
QString ownAddress() {
    return RunLoopbackAddress(5);
}

// The network program on its own data root with the demo profile, listening on ownAddress().
class Program : public NetworkProgramUnderTest {
public:
    Program() : NetworkProgramUnderTest(ownAddress()) {}
    // The [Network] keys given, further keys as "Section/Key" pairs, and files for the profile
    // folder.
    bool makeProfile(const Keys& network, const Keys& more = {}, const Files& files = {},
                     const QDateTime& firstBreak = QDateTime()) {
        Keys keys = more;
        for (const auto& [key, value] : network)
            keys.append({"Network/" + key, value});
        return NetworkProgramUnderTest::makeProfile(shortDemo("Macros", firstBreak), keys, files);
    }
};

// A remote client of split 1's command server.
class Client {
public:
    // Connected once the server has greeted; a link dropped while the program starts is
    // made again.
    bool connect() {
        return QTest::qWaitFor(
            [&] {
                if (m_socket.state() == QAbstractSocket::UnconnectedState) {
                    m_pending.clear();
                    m_socket.connectToHost(ownAddress(), 6951);
                }
                m_pending += m_socket.readAll();
                return m_pending.contains("+Connected");
            },
            kStartMs);
    }
    // Sends a line and returns the first reply that starts with "+".
    QString ask(const QByteArray& line) {
        m_socket.write(line + "\r");
        QString reply = QStringLiteral("<none>");
        (void)QTest::qWaitFor(
            [&] {
                m_pending += m_socket.readAll();
                qsizetype end;
                while ((end = m_pending.indexOf("\r\n")) >= 0) {
                    const QString l = QString::fromLatin1(m_pending.left(end));
                    m_pending.remove(0, end + 2);
                    if (l.startsWith('+') && !l.startsWith("+Connected")) {
                        reply = l;
                        return true;
                    }
                }
                return false;
            },
            20000);
        if (reply == QStringLiteral("<none>"))
            qWarning() << "pending" << m_pending << m_socket.state() << m_socket.peerPort()
                       << m_socket.errorString();
        return reply;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_pending;
};

} // namespace

TEST(RemoteMacrosEndToEnd, ASplitClientsLineRunsThroughTheCommandProcessor) {
    Program program;
    ASSERT_TRUE(program.makeProfile({{"AllowTCPControl", "1"}, {"AllowRemoteMacros", "1"}}));
    program.start();
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.ask("REM hello from afar"), "+Success");
    EXPECT_EQ(client.ask("IF (HOUR>=0) REM inside"), "+Success");
    EXPECT_EQ(client.ask("HARDWARE SET 1"), "+Failed HARDWARE SET 1");
    EXPECT_EQ(client.ask("FROB"), "+Failed FROB");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.debugLog().contains("Command: Remark - REM hello from afar"); },
        10000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return program.debugLog().contains(
                "Failed - not allowed from a remote line: HARDWARE SET 1");
        },
        10000));
}

TEST(RemoteMacrosEndToEnd, AreRefusedWhileTheSettingIsOff) {
    Program program;
    ASSERT_TRUE(program.makeProfile({{"AllowTCPControl", "1"}}));
    program.start();
    Client client;
    ASSERT_TRUE(client.connect());
    EXPECT_EQ(client.ask("REM hello"), "+Failed REM hello");
}

TEST(ControlSourceEndToEnd, ABreakCodeOverTCPPlaysTheCuedBreak) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(ownAddress()), 0));
    const quint16 port = probe.serverPort();
    probe.close();
    Program program;
    ASSERT_TRUE(program.makeProfile(
        {{"MasterMode", "3"}},
        {{"Serial/Enabled", "1"},
         {"Serial/Mode", "1"},
         {"Serial/PortNumber", QString::number(port)},
         {"Serial/ProfileName", "Station.ns3"}},
        {{"Station.ns3", "[General]\r\nProfileName=Station\r\n[CommandCodes]\r\nEndCode=%0D\r\n"
                         "[IncomingSerialCodes]\r\nBRK%0D=BREAK\r\n"}},
        QDateTime::currentDateTime().addSecs(90)));
    program.start();
    QTcpSocket station;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (station.state() == QAbstractSocket::UnconnectedState)
                station.connectToHost(ownAddress(), port);
            return station.state() == QAbstractSocket::ConnectedState &&
                   program.debugLog().contains("Main window shown");
        },
        kStartMs));
    station.write("noise\rBRK\r");
    station.flush();
    // The cued break plays on both demo splits and is reconciled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.files("*.rec").contains("NRTH"); }, kStartMs))
        << program.files("*.log").right(3000).toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return program.files("*.log").contains("Msg-In:[F:Serial]noise"); }, 10000));
}
