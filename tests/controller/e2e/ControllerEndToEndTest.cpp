/*
 * Runs the built controller as a child process end to end and checks what it does on its network
 * links. The first test starts it against a fake QVT server on a free port offset. It feeds the
 * controller a control-source file and expects each written title to reach the server as a
 * current-items line. It then checks the status greeting on the monitor port and a normal exit
 * code 0 on terminate. The second test moves a simulated BCD card's inputs and checks which status
 * elements the monitor hears. In both tests the profile and card files must be written before
 * start.
 */
#include "ControllerUnderTest.h"
#include "FakeQVTServer.h"

#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Controller = ControllerUnderTest;
constexpr int kStartMs = Controller::kStartMs;

// Looks through every line the fake server has received so far, so an early call with no lines yet
// simply returns false and the caller polls again.
bool lineWith(const FakeQVTServer& server, const QString& text) {
    for (const QString& line : server.lines())
        if (line.startsWith("SET LOG CURRENTITEMS,") && line.contains(text))
            return true;
    return false;
}

TEST(ControllerEndToEnd, FeedsTheQVTServerAnswersTheMonitorAndShutsDownOnSigterm) {
    QVTServerOnFreeOffset server;
    FakeQVTServer& qvt = server.server;
    const int offset = server.offset;
    // The controller's profile is built from this offset, so a zero or negative one, meaning no
    // free port was found, leaves nothing to test.
    ASSERT_GT(offset, 0) << "no free port from 6901 to 6920";
    const quint16 monitorPort = ControllerFixture::freePort();

    Controller controller;
    ASSERT_TRUE(controller.makeProfile(offset, monitorPort));
    // The minute sets the file's modified time, so the later write with minute 1 gives the file a
    // different time from this one as well as different content.
    controller.writeSource("T=Breakfast|A=Ann|\nT=News|A=Desk|\n", 0);
    controller.start();

    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.hasController(); }, kStartMs));
    EXPECT_TRUE(qvt.clientName().startsWith("NetControl."));
    // The answer is expected to carry the first title written to the source file.
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return lineWith(qvt, "Breakfast"); }, 10000));

    // A change of the control-source file reaches the server. How often the file is checked is
    // held on the test clock (ControllerWindow); a loaded machine moves the time it takes here.
    controller.writeSource("T=Traffic|A=Tom|\n", 1);
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return lineWith(qvt, "Traffic"); }, 10000));

    // The remote automation system is greeted with the slave status.
    QTcpSocket rcs;
    rcs.connectToHost(QHostAddress::LocalHost, monitorPort);
    ASSERT_TRUE(rcs.waitForConnected(10000));
    QByteArray got;
    // The greeting may come in several reads, so bytes are gathered into got until the whole
    // element is seen; qWaitFor keeps the event loop running between checks.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += rcs.readAll();
            return got.contains("<Slave status=OK host=studio port=5000 uid= />");
        },
        10000));

    // On Unix QProcess::terminate sends SIGTERM. NormalExit with code 0 and the log line show that
    // the controller handled the signal and shut down, rather than being killed.
    controller.process().terminate();
    ASSERT_TRUE(controller.process().waitForFinished(20000));
    EXPECT_EQ(controller.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(controller.process().exitCode(), 0);
    EXPECT_TRUE(controller.debugLog().contains("Finish TerminateNetQVTController"));
}

// The monitor's slave status elements, each once, in the order they came; elements come
// without line ends, each ended by "/>".
QStringList statusLines(const QByteArray& received) {
    // Splitting on '>' removes each closing bracket, so one is put back after trimming. The empty
    // piece after the last '>' becomes ">" and is skipped. Only repeats next to each other are
    // folded: studio, studio, bcd3 gives studio, bcd3, but studio, bcd3, studio keeps all three.
    QStringList lines;
    for (const QByteArray& element : received.split('>')) {
        const QString text = QString::fromLatin1(element.trimmed() + '>');
        if (text.startsWith("<Slave") && (lines.isEmpty() || lines.last() != text))
            lines.append(text);
    }
    return lines;
}

TEST(ControllerEndToEnd, ABCDSwitchMovedFromZeroToThreeToFourSelectsPresetsThreeAndFourOnly) {
    const quint16 monitorPort = ControllerFixture::freePort();
    Controller controller;
    ASSERT_TRUE(controller.makeProfile(1, monitorPort));
    ASSERT_TRUE(controller.makeBCDCard());
    controller.setCardInputs(0);
    controller.start(true);

    QTcpSocket rcs;
    // The monitor port only listens once the controller is up, so each poll aborts a failed
    // attempt and connects again, until it connects or kStartMs runs out.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (rcs.state() != QAbstractSocket::ConnectedState) {
                rcs.abort();
                rcs.connectToHost(QHostAddress::LocalHost, monitorPort);
                rcs.waitForConnected(1000);
            }
            return rcs.state() == QAbstractSocket::ConnectedState;
        },
        kStartMs));
    QByteArray got;
    // Every wait appends to the same got, so statusLines later sees all that came in. The trailing
    // space in "host=bcd3 " keeps a longer host name starting with bcd3 from matching.
    const auto waitForHost = [&](const char* host) {
        return QTest::qWaitFor(
            [&] {
                got += rcs.readAll();
                return got.contains(QByteArray("host=") + host + " ");
            },
            20000);
    };
    ASSERT_TRUE(waitForHost("studio"));

    // The card value selects the preset: 3 must bring host bcd3 with port 5003, as the expected
    // list below shows.
    controller.setCardInputs(3);
    ASSERT_TRUE(waitForHost("bcd3"));
    controller.setCardInputs(4);
    ASSERT_TRUE(waitForHost("bcd4"));
    // The list must be exactly these three, so no other preset's status may appear between the
    // moves.
    EXPECT_EQ(statusLines(got), QStringList({"<Slave status=OK host=studio port=5000 uid= />",
                                             "<Slave status=OK host=bcd3 port=5003 uid= />",
                                             "<Slave status=OK host=bcd4 port=5004 uid= />"}));
}

} // namespace
