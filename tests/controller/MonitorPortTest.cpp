/*
 * Tests for cMonitorPort, the controller's monitor control port in the RCS dialect. It answers
 * "STATUS?" requests with a slave status element and applies CONNECT requests that name a known
 * master preset. Most tests feed text straight into DataArrival under connection reference 3 and
 * count the StatusSent and MasterChanged signals. The rest open the port on a free local port and
 * talk to it through QTcpSocket. A parameterised suite traces how the per-connection buffer
 * splits, normalises and keeps partial input.
 */
#include "ControllerFixture.h"
#include "DebugLogCapture.h"
#include "ProfileIni.h"
#include "TestFiles.h"
#include "cMonitorPort.h"
#include "cNetworkControl.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using controller::cMonitorPort;

// The request element, in the exact case the port answers to.
const QString kStatus = QStringLiteral("<Control cmd=\"STATUS?\" />");

class MonitorPort : public testing::Test {
protected:
    void SetUp() override {
        control.SetSerialProfileMode(spmRCS);
        control.SetSerialMonitorPort(1); // set, never opened: replies are counted, not sent
        control.SetSerialRemoteAddress("studio:5000");
        control.SetMasterHWBCDMode(6, 3);
        control.SetMasterHWBCDAddress(6, "10.1.1.9:7000");
        control.SetMasterHWBCDQVTSource(6, "/feeds/six.txt");
        monitor.SetNetworkControl(&control);
    }
    cNetworkControl control;
    cMonitorPort monitor;
};

TEST_F(MonitorPort, TheSlaveStatusNamesHostAndPortOfTheRemoteAddress) {
    // The remote address is split at the colon into host and port. Without a colon the port is
    // left empty, and uid is always empty here.
    EXPECT_EQ(cMonitorPort::SlaveStatusElement("studio:5000").toStdString(),
              "<Slave status=OK host=studio port=5000 uid= />");
    EXPECT_EQ(cMonitorPort::SlaveStatusElement("studio").toStdString(),
              "<Slave status=OK host=studio port= uid= />");
}

TEST_F(MonitorPort, NothingIsSentWithoutAPortOutsideRcsOrToANegativeReference) {
    // Reference 0 succeeds because the port number is set even though unopened. A negative
    // reference, the packet dialect, or port 0 each make the call return false.
    EXPECT_TRUE(monitor.SendSlaveStatusToRCS(0));
    EXPECT_FALSE(monitor.SendSlaveStatusToRCS(-1));
    control.SetSerialProfileMode(spmPacket);
    EXPECT_FALSE(monitor.SendSlaveStatusToRCS(0));
    control.SetSerialProfileMode(spmRCS);
    control.SetSerialMonitorPort(0);
    EXPECT_FALSE(monitor.SendSlaveStatusToRCS(0));
}

struct BufferCase {
    const char* name;
    QStringList pieces;
    // Each entry is the running count of StatusSent after the matching piece, so it has one entry
    // per piece.
    QList<int> repliesAfterEach; // slave status elements so far, after each piece
    QString left;                // what stays in the buffer
    // The expected number of MasterChanged signals over the whole case, zero unless set.
    int masterChanges = 0;
};

class MonitorBuffer : public MonitorPort, public testing::WithParamInterface<BufferCase> {};

TEST_P(MonitorBuffer, RequestsAreAnsweredOnceEachAndTheRestWaits) {
    QSignalSpy replies(&monitor, &cMonitorPort::StatusSent);
    QSignalSpy changes(&monitor, &cMonitorPort::MasterChanged);
    const BufferCase& c = GetParam();
    for (int i = 0; i < c.pieces.size(); ++i) {
        // Every piece goes to reference 3, so the pieces accumulate in one buffer.
        monitor.DataArrival(c.pieces[i], 3);
        EXPECT_EQ(replies.count(), c.repliesAfterEach[i]) << "after piece " << i;
    }
    EXPECT_EQ(monitor.Buffer(3), c.left);
    EXPECT_EQ(changes.count(), c.masterChanges);
}

// TrailingCr: the element followed by "\r" is not answered until the next element arrives, and
// then both are answered, giving the count of 2. LineEnds: "\r\n" and "\n" each become "\r" and
// the text waits unanswered. Backspace removes the character before it, so "STATUX\bS?" reads
// "STATUS?". A lowercase command, an unknown host, and a CONNECT without a port get no reply.
INSTANTIATE_TEST_SUITE_P(
    Controller, MonitorBuffer,
    testing::Values(
        BufferCase{"OnePiece", {kStatus}, {1}, ""},
        BufferCase{"SplitOverTwoReads", {"<Control cmd=\"STA", "TUS?\" />"}, {0, 1}, ""},
        BufferCase{"StatusAndConnectInOneBuffer",
                   {kStatus + "<Control cmd=\"CONNECT\" host=\"10.1.1.9\" port=\"7000\" />"},
                   {1},
                   "",
                   1},
        BufferCase{"LeadingJunkIsDroppedAtTheNextElement", {"\x01garbage" + kStatus}, {1}, ""},
        BufferCase{"TrailingCrWaitsForTheNextElement", {kStatus + "\r", kStatus}, {0, 2}, ""},
        BufferCase{"LineEndsBecomeCr",
                   {"<Control cmd=\"STATUS?\"\r\n/>\n"},
                   {0},
                   "<Control cmd=\"STATUS?\"\r/>\r"},
        BufferCase{
            "BackspaceTakesThePreviousCharacter", {"<Control cmd=\"STATUX\bS?\" />"}, {1}, ""},
        BufferCase{"BackspaceOnItsOwn", {"ab\bc"}, {0}, "ac"},
        BufferCase{"CommandsAreExact", {"<Control cmd=\"status?\" />"}, {0}, ""},
        BufferCase{"UnknownMasterChangesNothing",
                   {"<Control cmd=\"CONNECT\" host=\"evil\" port=\"1\" />"},
                   {0},
                   ""},
        BufferCase{
            "ConnectWithoutPort", {"<Control cmd=\"CONNECT\" host=\"10.1.1.9\" />"}, {0}, ""}),
    [](const testing::TestParamInfo<BufferCase>& info) { return info.param.name; });

TEST_F(MonitorPort, OutsideRcsNothingIsAnswered) {
    control.SetSerialProfileMode(spmPacket);
    QSignalSpy replies(&monitor, &cMonitorPort::StatusSent);
    monitor.DataArrival(kStatus, 3);
    EXPECT_EQ(replies.count(), 0);
}

TEST_F(MonitorPort, AConnectNamingAPresetAppliesItAndAnUnknownOneIsRefused) {
    // An unknown host leaves the remote address as it was. The known preset's host and port apply
    // preset 6's mode and address.
    control.SetMasterMode(3);
    monitor.DataArrival("<Control cmd=\"CONNECT\" host=\"evil\" port=\"1\" />", 3);
    EXPECT_EQ(control.SerialRemoteAddress(), "studio:5000");
    monitor.DataArrival("<Control cmd=\"CONNECT\" host=\"10.1.1.9\" port=\"7000\" />", 3);
    EXPECT_EQ(control.MasterMode(), 3);
    EXPECT_EQ(control.SerialRemoteAddress(), "10.1.1.9:7000");
}

TEST_F(MonitorPort, OverRealSocketsEveryClientGetsTheStatusAndAnOverLongElementIsDropped) {
    // The port is opened on a free local port, and only loopback peers are allowed.
    control.SetSerialMonitorPort(ControllerFixture::freePort());
    control.SetAllowedPeers("127.0.0.0/8");
    ASSERT_TRUE(monitor.Open(true));
    QTcpSocket first;
    first.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(control.SerialMonitorPort()));
    ASSERT_TRUE(first.waitForConnected(5000));
    // A new connection is greeted with the status, and a request is answered the same way:
    // elements go out without line ends, as the automation system reads them.
    const QByteArray element = "<Slave status=OK host=studio port=5000 uid= />";
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += first.readAll();
            return got.contains(element);
        },
        5000));
    first.write(kStatus.toLatin1());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += first.readAll();
            return got.size() >= 2 * element.size();
        },
        5000));
    EXPECT_EQ(got, element + element);
    // The first connection is the one known under reference 3.
    EXPECT_FALSE(monitor.Peer(3).isEmpty());

    // An element longer than 4 KiB is dropped and named as every link names a line it drops;
    // the request after it is answered.
    const DebugLogCapture log;
    got.clear();
    // 9 + 5000 + 3 = 5012 characters, over the 4 KiB limit, followed by a normal request in the
    // same write.
    first.write("<Control " + QByteArray(5000, 'x') + " />" + kStatus.toLatin1());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += first.readAll();
            return got.size() >= element.size();
        },
        5000));
    EXPECT_EQ(got, element);
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(first.localPort());
    EXPECT_TRUE(
        log.text().contains("DISCARD:[F:Monitor " + peer +
                            "]:5012 characters: <Control xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."))
        << log.text().right(2000).toStdString();
    // The dropped element leaves no trace in the buffer and the connection stays open.
    EXPECT_EQ(monitor.Buffer(3), "");
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);
    monitor.Close();
    EXPECT_FALSE(monitor.Listening());
}

// An automation system repeating its CONNECT for the preset in effect is answered each time,
// but the shared Settings.ini is written once, when the selection changed, and the links are
// re-opened once.
TEST_F(MonitorPort, AThousandConnectsForOnePresetWriteTheSettingsOnce) {
    // The profile is read with only the master selection to be written, then SetUp runs again so
    // that preset 6 and the RCS dialect override what the profile held.
    ControllerFixture::writeProfile();
    control.SetWriteMasterSelectionOnly(true);
    ASSERT_TRUE(control.ReadSettings(ControllerFixture::kProfile));
    SetUp(); // the preset and the RCS dialect again, over what the profile held
    control.SetSerialMonitorPort(ControllerFixture::freePort());
    control.SetAllowedPeers("127.0.0.0/8");
    const QString settingsIni = ProfileIni::SettingsFile(ControllerFixture::kProfile);
    // The file's stamp before any selection; after the first CONNECT it must differ, and after the
    // 999 repeats it must stay the same.
    const QByteArray unselected = TestFiles::stamp(settingsIni);
    QSignalSpy changes(&monitor, &cMonitorPort::MasterChanged);
    QSignalSpy configurations(&control, &cNetworkControl::ConfigurationChanged);
    ASSERT_TRUE(monitor.Open(true));
    QTcpSocket automation;
    automation.connectToHost(QHostAddress::LocalHost,
                             static_cast<quint16>(control.SerialMonitorPort()));
    ASSERT_TRUE(automation.waitForConnected(5000));
    const QByteArray connect = "<Control cmd=\"CONNECT\" host=\"10.1.1.9\" port=\"7000\" />";

    automation.write(connect);
    ASSERT_TRUE(changes.wait(5000));
    const QByteArray selected = TestFiles::stamp(settingsIni);
    EXPECT_NE(selected, unselected);
    EXPECT_EQ(control.SerialRemoteAddress(), "10.1.1.9:7000");

    QByteArray repeated;
    for (int i = 0; i < 999; ++i)
        repeated += connect;
    automation.write(repeated);
    // Each repeat is answered with the status; the greeting came first.
    const QByteArray element = "<Slave status=OK host=10.1.1.9 port=7000 uid= />";
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += automation.readAll();
            // This waits for 999 copies of the element with the new host, for up to 20 s.
            return got.count(element) == 999;
        },
        20000))
        << got.count(element);
    EXPECT_EQ(TestFiles::stamp(settingsIni), selected) << "written again";
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(configurations.count(), 1);
    monitor.Close();
}

TEST_F(MonitorPort, APortInUseIsReportedAndNoStatusGoesOut) {
    QTcpServer taken;
    // Listening on port 0 takes a free port, which the monitor is then given so that its Open
    // fails.
    ASSERT_TRUE(taken.listen(QHostAddress::Any, 0));
    control.SetSerialMonitorPort(taken.serverPort());
    QSignalSpy replies(&monitor, &cMonitorPort::StatusSent);
    const auto before = TestEnvironment::shownMessages().size();
    EXPECT_FALSE(monitor.Open());
    // The failure shows exactly one message, and no status is sent.
    ASSERT_EQ(TestEnvironment::shownMessages().size(), before + 1);
    EXPECT_TRUE(TestEnvironment::shownMessages().last().text.startsWith(
        "There was a problem opening the Monitor control port"));
    EXPECT_EQ(replies.count(), 0);
}

} // namespace
