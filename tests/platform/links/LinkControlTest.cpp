/*
 * Exercises uComm3 in three roles. As a listener, it numbers accepted connections, refuses peers
 * through PeerAllowList and routes sends by reference. As a client, it connects to a master,
 * reports the loss and tries again. As a serial link, it uses a device mapped through
 * LinkSettings, here a pseudo-terminal. Each test drives the event loop through waitFor and
 * watches uComm3's signals with QSignalSpy. Accepted and closed signals carry a connection's
 * number 1, 2, 3…, while arrivals, sends and CloseConnection use its reference, which in these
 * tests is that number plus two.
 */
#include "Clock.h"
#include "LinkChannel.h"
#include "LinkSettings.h"
#include "QtMessageCapture.h"
#include "uComm3.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kWait = 10000;

// Spins the event loop until the condition holds or the timeout passes, and returns whether it
// held.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWait) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// A peer connecting to the listener from a loopback address of its choice.
std::unique_ptr<QTcpSocket> connectFrom(const QString& from, quint16 port) {
    // Binding first makes the listener see the chosen loopback address as the peer, which is what
    // the allow list and the reported address are checked against. The connect finishes later in
    // the event loop, so callers wait for the accepted signal.
    auto socket = std::make_unique<QTcpSocket>();
    socket->bind(QHostAddress(from));
    socket->connectToHost(QHostAddress::LocalHost, port);
    return socket;
}

// Collects what arrives until it is at least as long as the expected text. On timeout it returns
// the partial text, so the comparison shows what did come.
QString readAllFrom(QTcpSocket& socket, const QString& expected) {
    QString got;
    waitFor([&] {
        got += QString::fromLatin1(socket.readAll());
        return got.size() >= expected.size();
    });
    return got;
}

class Listener : public testing::Test {
protected:
    // Port 0 lets the system pick a free port; ListeningPort reads back the one chosen, for the
    // peers to connect to.
    void SetUp() override {
        comm.SetListenAddress(QHostAddress::LocalHost);
        comm.SetLocalPort(0);
        ASSERT_TRUE(comm.Listen());
        port = static_cast<quint16>(comm.ListeningPort());
    }

    uComm3 comm;
    quint16 port = 0;
};

// Trace: a, b and c get numbers 1, 2 and 3. Once a closes, number 1 is free again and d gets it
// rather than 4.
TEST_F(Listener, NumbersConnectionsAndReusesAClosedNumber) {
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    auto a = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    auto b = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 2; }));
    auto c = connectFrom("127.0.0.5", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 3; }));
    EXPECT_EQ(accepted[2][0].value<std::int16_t>(), 3); // reference 5
    EXPECT_EQ(accepted[2][1].toString(), "127.0.0.5");
    EXPECT_EQ(comm.ConnectionCount(), 3);

    a->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_EQ(closed[0][0].value<std::int16_t>(), 1);
    auto d = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 4; }));
    EXPECT_EQ(accepted[3][0].value<std::int16_t>(), 1);
}

// Connection b has number 2, reference 4. "LOG G" has no line end, yet it arrives as it is, with
// the sender's reference.
TEST_F(Listener, DataCarriesItsReferenceAndSendsReachAllButTheOneLeftOut) {
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    QSignalSpy arrived(&comm, &uComm3::DataArrival);
    QSignalSpy sent(&comm, &uComm3::DataSent);
    auto a = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    auto b = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 2; }));

    b->write("LOG G");
    ASSERT_TRUE(waitFor([&] { return arrived.size() >= 1; }));
    EXPECT_EQ(arrived[0][0].toString(), "LOG G");
    EXPECT_EQ(arrived[0][1].value<std::int32_t>(), 4);

    // kAll with 4 left out reaches only a (reference 3). DataSent then reports reference 3 first,
    // and 4 for the send that follows.
    EXPECT_TRUE(comm.SendData("X\r\n", uComm3::kAll, 4));
    EXPECT_EQ(readAllFrom(*a, "X\r\n"), "X\r\n");
    EXPECT_TRUE(comm.SendData("Y\r\n", 4));
    EXPECT_EQ(readAllFrom(*b, "Y\r\n"), "Y\r\n");
    // a gets nothing more, which shows the send to reference 4 went to b alone.
    EXPECT_EQ(QString::fromLatin1(a->readAll()), "");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0][1].value<std::int32_t>(), 3);
    EXPECT_EQ(sent[1][1].value<std::int32_t>(), 4);
    EXPECT_FALSE(comm.SendData("Z\r\n", 9)); // no such connection
}

// Reference 3 is connection 1. The close is not reported inside CloseConnection; it is reported
// later from the event loop, and the peer's socket then ends up unconnected.
TEST_F(Listener, ClosingAConnectionIsReportedLater) {
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    auto a = connectFrom("127.0.0.1", port);
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    comm.CloseConnection(3);
    EXPECT_EQ(closed.size(), 0);
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return a->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(comm.ConnectionCount(), 0);
}

TEST_F(Listener, RefusesAPeerOutsideTheAllowList) {
    comm.SetAllowedPeers(PeerAllowList({"127.0.0.2", "10.0.0.0/8"}));
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    QSignalSpy refused(&comm, &uComm3::ConnectionRefused);
    auto stranger = connectFrom("127.0.0.7", port);
    ASSERT_TRUE(waitFor([&] { return refused.size() == 1; }));
    EXPECT_EQ(refused[0][0].toString(), "127.0.0.7");
    EXPECT_TRUE(waitFor([&] { return stranger->state() == QAbstractSocket::UnconnectedState; }));
    auto friendly = connectFrom("127.0.0.2", port);
    EXPECT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    EXPECT_EQ(refused.size(), 1);
}

TEST(PeerAllowList, MatchesAddressesAndNetworks) {
    // The spaces around the network entry do not stop it matching, and "nonsense" does not stop
    // the other entries working. The IPv4-mapped IPv6 form matches the plain IPv4 entry, and an
    // empty list allows any address.
    const PeerAllowList list({"127.0.0.2", " 192.168.1.0/24 ", "nonsense"});
    EXPECT_TRUE(list.allows(QHostAddress("127.0.0.2")));
    EXPECT_TRUE(list.allows(QHostAddress("::ffff:127.0.0.2")));
    EXPECT_TRUE(list.allows(QHostAddress("192.168.1.77")));
    EXPECT_FALSE(list.allows(QHostAddress("127.0.0.3")));
    EXPECT_FALSE(list.allows(QHostAddress("192.168.2.1")));
    EXPECT_TRUE(PeerAllowList().allows(QHostAddress("8.8.8.8")));
}

// A connection reset before it was taken has no peer address: gone, whatever the list, even
// one that allows everybody.
TEST(PeerAllowList, APeerWithoutAnAddressIsGone) {
    using Verdict = PeerAllowList::Verdict;
    const PeerAllowList list({"127.0.0.2"});
    EXPECT_EQ(list.verdictOn(QHostAddress("127.0.0.2")), Verdict::Allowed);
    EXPECT_EQ(list.verdictOn(QHostAddress("127.0.0.3")), Verdict::Refused);
    EXPECT_EQ(list.verdictOn(QHostAddress()), Verdict::Gone);
    EXPECT_EQ(PeerAllowList().verdictOn(QHostAddress()), Verdict::Gone);
}

// The remote address is "host:port". The test server plays the master, and its accepted socket is
// the peer.
TEST(ClientLink, ConnectsReportsLossAndTriesAgainOnceTheServerIsBack) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    uComm3 comm;
    QSignalSpy connected(&comm, &uComm3::Connected);
    QSignalSpy disconnected(&comm, &uComm3::Disconnected);
    QSignalSpy arrived(&comm, &uComm3::DataArrival);
    comm.SetRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(port));
    ASSERT_TRUE(comm.Connect());
    EXPECT_TRUE(comm.IsOpen());
    ASSERT_TRUE(waitFor([&] { return connected.size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    EXPECT_TRUE(comm.SendData("+Connected\r\n"));
    EXPECT_EQ(readAllFrom(*peer, "+Connected\r\n"), "+Connected\r\n");
    peer->write("SET X\r\n");
    ASSERT_TRUE(waitFor([&] { return arrived.size() == 1; }));
    // Data from the master carries kOutgoing as its reference, not a connection reference.
    EXPECT_EQ(arrived[0][1].value<std::int32_t>(), uComm3::kOutgoing);

    // The master goes away: the loss is reported and the link is tried again by itself.
    server.close();
    // After the loss the link stays open but not connected. It is tried again by itself, and
    // reconnects once the server listens on the same port, within the longer 20-second wait.
    peer->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return disconnected.size() == 1; }));
    EXPECT_TRUE(comm.IsOpen());
    EXPECT_FALSE(comm.IsConnected());
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    EXPECT_TRUE(waitFor([&] { return connected.size() == 2; }, 20000));
    EXPECT_EQ(disconnected.size(), 1); // failed attempts are not losses

    // Closing the link reports a second Disconnected before CloseLink returns.
    comm.CloseLink();
    EXPECT_FALSE(comm.IsOpen());
    EXPECT_EQ(disconnected.size(), 2);
}

// A master that is not there yet: each attempt fails quietly, with nothing on standard error.
TEST(ClientLink, FailedAttemptsWriteNothingOnStandardError) {
    // Listening on port 0 and closing again yields a port with no listener, so every connect
    // attempt fails.
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost, 0));
    const quint16 port = placeholder.serverPort();
    placeholder.close();
    const QtMessageCapture capture;
    uComm3 comm;
    QSignalSpy states(&comm, &uComm3::StateChanged);
    comm.SetRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(port));
    ASSERT_TRUE(comm.Connect());
    // An attempt is reported as it starts, connects and fails: the second one is under way.
    ASSERT_TRUE(waitFor([&] { return states.size() >= 6; }));
    EXPECT_EQ(QtMessageCapture::messages(), QStringList());
}

TEST(ClientLink, RefusesAnAddressWithoutAPort) {
    uComm3 comm;
    // No port, an empty port, port 0 and a port above 65535 are each refused. Connect leaves the
    // link closed and sets LastError.
    for (const char* address : {"master", "master:", "master:0", "master:70000"}) {
        comm.SetRemoteAddress(address);
        EXPECT_FALSE(comm.Connect()) << address;
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_FALSE(comm.LastError().isEmpty());
    }
}

// The far end of a pseudo-terminal stands in for the device on the serial line.
class PseudoTerminal {
public:
    // openpty gives both ends. path() names the far end, which uComm3 opens as its serial device.
    // If openpty fails, the path stays empty, which the tests assert on.
    PseudoTerminal() {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) == 0) {
            m_path = QString::fromLocal8Bit(name);
            // Non-blocking, so read() stops when nothing is waiting instead of blocking the test.
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal() {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    const QString& path() const { return m_path; }
    void write(const QByteArray& bytes) {
        ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), bytes.size());
    }
    QByteArray read() {
        QByteArray out;
        char buffer[512];
        ssize_t n = 0;
        // Keeps reading until read returns 0 or -1 (nothing more waiting on the non-blocking end).
        while ((n = ::read(m_master, buffer, sizeof buffer)) > 0)
            out.append(buffer, n);
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

TEST(ComLink, CarriesDataBothWaysOnTheMappedDevice) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.path().isEmpty());
    // Without a mapping, COM3 is /dev/ttyS2. The mapping then points it at the pseudo-terminal.
    EXPECT_EQ(LinkSettings::serialDevice(3), "/dev/ttyS2");
    ASSERT_TRUE(LinkSettings::setSerialDevice(3, terminal.path()));
    EXPECT_EQ(LinkSettings::serialDevice(3), terminal.path());

    uComm3 comm;
    QSignalSpy connected(&comm, &uComm3::Connected);
    QSignalSpy arrived(&comm, &uComm3::DataArrival);
    comm.SetRemoteAddress("3");
    comm.SetCommSettings("19200,e,7,2");
    ASSERT_TRUE(comm.Connect()) << comm.LastError().toStdString();
    // For a serial link, Connected is emitted before Connect returns.
    EXPECT_EQ(connected.size(), 1);
    EXPECT_TRUE(comm.IsConnected());

    terminal.write("LOG GO\r");
    QString got;
    ASSERT_TRUE(waitFor([&] {
        // The text may come split over several signals, so it is gathered and the spy cleared each
        // round until the carriage return arrives.
        for (const auto& args : arrived)
            got += args[0].toString();
        arrived.clear();
        return got.contains('\r');
    }));
    EXPECT_EQ(got, "LOG GO\r");

    EXPECT_TRUE(comm.SendData("!R\r"));
    QByteArray out;
    ASSERT_TRUE(waitFor([&] {
        out += terminal.read();
        return out.contains('\r');
    }));
    EXPECT_EQ(out, "!R\r");
    comm.CloseLink();
    EXPECT_FALSE(comm.IsConnected());
}

// A serial line whose far end stops reading: what the program sends waits, far past the mark and
// far longer than the stall time, and the line is never dropped. Once the far end reads again,
// everything arrives in order, and what the far end sent meanwhile is handled.
TEST(ComLink, IsNeverDroppedWhileItsFarEndReadsNothingAndGoesOnWhenItReadsAgain) {
    PseudoTerminal terminal;
    ASSERT_FALSE(terminal.path().isEmpty());
    ASSERT_TRUE(LinkSettings::setSerialDevice(5, terminal.path()));
    // A manual clock lets the test pass a minute of stall time without waiting for it.
    Clock::setManual(QDateTime::currentDateTime());
    uComm3 comm;
    comm.SetStallMs(1000);
    QSignalSpy full(&comm, &uComm3::QueueFull);
    QSignalSpy disconnected(&comm, &uComm3::Disconnected);
    QString arrived;
    QObject::connect(&comm, &uComm3::DataArrival,
                     [&](const QString& data, std::int32_t) { arrived += data; });
    comm.SetRemoteAddress("5");
    ASSERT_TRUE(comm.Connect()) << comm.LastError().toStdString();

    const QString chunk = QString(1023, 'x') + '\n';
    QByteArray sent;
    // Fills the queue until its unsent bytes are past kOutputHigh, keeping a copy of all that was
    // sent for the final comparison.
    while (comm.Unsent(uComm3::kOutgoing) <= LinkChannel::kOutputHigh) {
        ASSERT_TRUE(comm.SendData(chunk));
        sent += chunk.toLatin1();
    }
    terminal.write("PING\r");
    // A minute of taking nothing: a TCP peer would have been dropped long before.
    for (int second = 0; second < 60; ++second) {
        // One manual second at a time, with events processed each step, so any stall check gets
        // its chance to run.
        Clock::advance(1000);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(full.size(), 0);
    EXPECT_EQ(disconnected.size(), 0);
    EXPECT_TRUE(comm.IsConnected());

    QByteArray out;
    ASSERT_TRUE(waitFor([&] {
        out += terminal.read();
        return out.size() >= sent.size();
    })) << out.size()
        << " of " << sent.size();
    // The far end gets every byte in the order sent, and the line it wrote meanwhile still
    // arrives.
    EXPECT_EQ(out, sent);
    ASSERT_TRUE(waitFor([&] { return arrived.contains("PING\r"); }));
    EXPECT_TRUE(comm.SendData("!R\r"));
    EXPECT_TRUE(waitFor([&] {
        out += terminal.read();
        return out.endsWith("!R\r");
    }));
    EXPECT_EQ(full.size(), 0);
}

TEST(ComLink, FailsClearlyOnAMissingDeviceOrBadSettings) {
    // The mapping points at a device that does not exist. Connect fails, and LastError names the
    // port as COM4.
    ASSERT_TRUE(LinkSettings::setSerialDevice(4, "/nonexistent/tty"));
    uComm3 comm;
    comm.SetRemoteAddress("4");
    EXPECT_FALSE(comm.Connect());
    EXPECT_TRUE(comm.LastError().contains("COM4"));
    EXPECT_FALSE(comm.IsOpen());

    PseudoTerminal terminal;
    ASSERT_TRUE(LinkSettings::setSerialDevice(4, terminal.path()));
    // With a real device but a speed of "fast", the settings are refused and the link stays
    // closed.
    comm.SetCommSettings("fast,n,8,1");
    EXPECT_FALSE(comm.Connect());
    EXPECT_FALSE(comm.IsOpen());
}

} // namespace
