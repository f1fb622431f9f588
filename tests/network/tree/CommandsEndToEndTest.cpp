#include "FakePlayoutClient.h"
#include "LineFramer.h"
#include "NetworkProgramUnderTest.h"
#include "QtPrinters.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kStartMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

QString ownAddress() {
    return RunLoopbackAddress(9);
}

QString firstBreakText() {
    return FirstBreakOfThisRun().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss"));
}

quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress(ownAddress()), 0);
    return probe.serverPort();
}

// A line peer on a raw socket: the slave of the program, or a client of a split's server.
class LinePeer {
public:
    bool connectTo(const QString& host, quint16 port) {
        // The program may still be starting: try until it listens.
        return waitFor([&] {
            m_socket = std::make_unique<QTcpSocket>();
            QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] {
                for (const auto& piece : m_framer.append(QString::fromLatin1(m_socket->readAll())))
                    m_lines.append(piece.text);
            });
            m_socket->connectToHost(host, port);
            return m_socket->waitForConnected(1000);
        });
    }
    void send(const QString& line) {
        m_socket->write((line + "\r\n").toLatin1());
        m_socket->flush();
    }
    // The lines that answer one line: everything up to the answer of a ping sent after it.
    QStringList ask(const QString& line) {
        m_lines.clear();
        send(line);
        send("?");
        EXPECT_TRUE(waitFor([&] { return m_lines.contains("*"); }, 20000)) << line.toStdString();
        // Commands that the program sends its slaves on its own (a cue when the clock moves on)
        // may come between; they answer nothing.
        QStringList answers;
        for (const QString& received : m_lines)
            if (received != "*" && !received.startsWith("LOG ") && !received.startsWith("CG "))
                answers.append(received);
        return answers;
    }
    bool waitForLine(const QString& line) {
        return waitFor([&] { return m_lines.contains(line); }, 20000);
    }
    QStringList& lines() { return m_lines; }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    LineFramer m_framer;
    QStringList m_lines;
};

// The network program on the demo profile with two splits: the master of its slaves, taking
// commands from the play-out system on playoutPort and from TCP clients of its splits.
bool makeProgram(NetworkProgramUnderTest& program, quint16 playoutPort) {
    return program.makeProfile(
        NetworkProgramUnderTest::shortDemo("Commands", FirstBreakOfThisRun()),
        {{"General/GUID", "{CMD-PROGRAM}"},
         {"Network/MasterMode", "1"},
         {"Network/MasterTavrinControlPort", QString::number(playoutPort)},
         {"Network/AllowSlaveConnections", "1"},
         {"Network/AllowTCPControl", "1"}});
}

TEST(NetworkCommands, TheRunningProgramAnswersActsAndKeepsItsConfiguration) {
    const quint16 playoutPort = freePort();
    NetworkProgramUnderTest program(ownAddress());
    ASSERT_TRUE(makeProgram(program, playoutPort));
    program.start();

    // A network computer joins as a slave and asks what a master asks.
    LinePeer slave;
    ASSERT_TRUE(slave.connectTo(ownAddress(), 6931));
    ASSERT_TRUE(waitFor([&] { return slave.lines().contains("SET SYS NM,1,,"); }));
    slave.send("+Connected AppName=\"TavrinNet3\" Version=\"3.0.1\" GUID=\"{CMD-SLAVE}\"");
    // The program, as this slave's master, asks it what it is first.
    ASSERT_TRUE(slave.waitForLine("GET LOG STATUS"));
    EXPECT_EQ(slave.ask("GET SPLITS NAMES"), QStringList{"SET SPLITS NAMES,North,South"});
    EXPECT_EQ(slave.ask("GET SPLITS COUNTALL"), QStringList{"SET SPLITS COUNTALL,2,1"});
    EXPECT_EQ(slave.ask("GET CG STATUS"),
              (QStringList{"SET CG STATUS,1,18,0,0,0,0", "SET CG STATUS,2,18,0,0,0,0"}));
    EXPECT_EQ(slave.ask("SERVICE_NAME?"), QStringList{"SERVICE_NAME North"});
    EXPECT_EQ(slave.ask("GET LOG"), QStringList{"+FAIL GET LOG"});
    EXPECT_EQ(slave.ask(""), QStringList{"+FAIL "});
    // Configuration is never taken from a slave.
    EXPECT_EQ(slave.ask("CFG SYS NM,0"), QStringList{"+FAIL CFG SYS NM,0"});

    // The main window shows the cart-group range a command names: its split server says so.
    EXPECT_TRUE(slave.ask("DIS CG RG,45").isEmpty());
    LinePeer remote;
    ASSERT_TRUE(remote.connectTo(ownAddress(), 6951));
    remote.send("GET DIS CGR");
    EXPECT_TRUE(remote.waitForLine("SET DIS CGR,40"));

    // A break plays on command; a cue of a break that is not there plays nothing.
    EXPECT_EQ(slave.ask("LOG GO 2001-01-01T10:00:00"),
              QStringList{"+FAIL LOG GO 2001-01-01T10:00:00"});
    // Lines the program sends down on its own may come between: the status is the one line.
    const auto logStatus = [&] {
        return slave.ask("GET LOG STATUS").filter(QRegularExpression("^SET LOG STATUS,")).value(0);
    };
    EXPECT_TRUE(logStatus().startsWith("SET LOG STATUS,1")) << logStatus().toStdString();
    EXPECT_EQ(slave.ask("LOG CUE " + firstBreakText()), QStringList{});
    EXPECT_EQ(slave.ask("GET LOG TIME"), QStringList{"SET LOG TIME " + firstBreakText()});
    EXPECT_EQ(slave.ask("LOG GO"), QStringList{});
    EXPECT_EQ(logStatus().section(',', 0, 1), "SET LOG STATUS,5");
    EXPECT_EQ(slave.ask("KILL"), QStringList{});

    // The play-out system makes another computer the master: saved, and the links re-opened.
    FakePlayoutClient playout;
    ASSERT_TRUE(playout.takeControlOf(ownAddress(), playoutPort, kStartMs));
    playout.send("CFG SYS NM,2,studio-7");
    EXPECT_TRUE(
        waitFor([&] { return program.storedKey("Network", "MasterAddress") == "studio-7"; }));
    EXPECT_EQ(program.storedKey("Network", "MasterMode"), "2");
    EXPECT_TRUE(waitFor([&] { return !playout.isConnected(); }));

    // After a restart the program still follows that master.
    program.stop();
    program.start();
    LinePeer again;
    ASSERT_TRUE(again.connectTo(ownAddress(), 6931));
    EXPECT_TRUE(waitFor([&] {
        return !again.lines().filter(QRegularExpression("^SET SYS NM,2,studio-7:6931,")).isEmpty();
    }));
    EXPECT_TRUE(program.running());
}

} // namespace
