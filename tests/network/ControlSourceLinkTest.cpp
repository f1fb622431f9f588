#include "PlayoutFixture.h"

#include "FileSizeLimit.h"
#include "IniFile.h"
#include "LinkSettings.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cNetworkControl.h"
#include "frmCommTest.h"
#include "frmNetworkMaster.h"
#include "uComm3.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// The network master window over the split collection on the real engine, taking its orders
// from a control source; cart-group play and the range chooser are recorded.
class ControlSource : public PlayoutFixture {
protected:
    void SetUp() override {
        PlayoutFixture::SetUp();
        master = std::make_unique<frmNetworkMaster>(&splits);
        master->SerialLink().SetListenAddress(QHostAddress::LocalHost);
        master->MonitorLink().SetListenAddress(QHostAddress::LocalHost);
        master->RemoteLink().SetListenAddress(QHostAddress::LocalHost);
        master->SetNetworkPort(0);
        frmNetworkMaster::ControlSourceHost host;
        host.CartGroupPlay = [this](int group, bool notify) {
            played << QString("group %1%2").arg(group).arg(notify ? " told" : "");
            return true;
        };
        host.ToggleCartGroupRangeDisplay = [this] { rangesShown = !rangesShown; };
        host.CartGroupRangesVisible = [this] { return rangesShown; };
        host.SetDisplayCartGroupRangeBase = [this](int base, bool) { rangeBase = base; };
        host.HideCartGroupRangeDisplay = [this] { rangesShown = false; };
        host.DisplayCartGroupRangeBase = [this] { return rangeBase; };
        master->SetControlSourceHost(host);
    }
    void TearDown() override {
        master.reset();
        PlayoutFixture::TearDown();
    }
    cNetworkControl& settings() { return splits.Settings().NetworkControl(); }
    // Writes a profile file and reads it into the link settings.
    void useProfile(const QByteArray& text) {
        const QString file = TestEnvironment::dataRoot() + "/Station.ns3";
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        ASSERT_TRUE(settings().ReadSerialProfile(file));
    }
    // The control source on COM6, the given device.
    void openSerialLink(const QString& device) {
        ASSERT_TRUE(LinkSettings::setSerialDevice(6, device));
        settings().SetMasterMode(nmSerial);
        settings().SetSerialEnabled(true);
        settings().SetSerialMode(smCOMPort);
        settings().SetSerialPortNumber(6);
        master->InitialiseNetworkSockets(true);
        ASSERT_TRUE(master->SerialLink().IsConnected());
    }
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    std::unique_ptr<frmNetworkMaster> master;
    QStringList played;
    bool rangesShown = false;
    int rangeBase = 40;
};

// A station device on the other side of a pseudo-terminal.
class StationDevice {
public:
    StationDevice() { m_ok = openpty(&m_master, &m_slave, m_name, nullptr, nullptr) == 0; }
    ~StationDevice() {
        if (m_ok) {
            ::close(m_master);
            ::close(m_slave);
        }
    }
    bool ok() const { return m_ok; }
    QString device() const { return QString::fromLocal8Bit(m_name); }
    bool send(const QByteArray& bytes) {
        return ::write(m_master, bytes.data(), size_t(bytes.size())) == bytes.size();
    }

private:
    int m_master = -1;
    int m_slave = -1;
    char m_name[256] = {};
    bool m_ok = false;
};

} // namespace

TEST_F(ControlSource, SerialCodesPlayTheBreakAndCartGroups) {
    loadSplits(1);
    writeDay(1, breakLines(1, "10:00:00", {{"0001", 2}, {"0002", 2}}));
    ASSERT_TRUE(carts.AddCart("0001", 2.0));
    ASSERT_TRUE(carts.AddCart("0002", 2.0));
    openDayAt("10:00:00");
    useProfile("[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03\r\n"
               "[IncomingSerialCodes]\r\n%02G3%03=group 3\r\n%02BK%03=BREAK\r\n"
               "%02XBK%03=KILL\r\n");
    EXPECT_TRUE(settings().SerialControlString().contains("=GR3 "));

    StationDevice station;
    ASSERT_TRUE(station.ok());
    ASSERT_NO_FATAL_FAILURE(openSerialLink(station.device()));

    // Junk first, then a group code split over two writes: it runs once, when complete.
    ASSERT_TRUE(station.send("zz\x02G"));
    ASSERT_TRUE(waitFor([&] { return master->SerialDataBuffer == "\x02G"; }));
    EXPECT_TRUE(played.isEmpty());
    ASSERT_TRUE(station.send("3\x03"));
    ASSERT_TRUE(waitFor([&] { return !played.isEmpty(); }));
    EXPECT_EQ(played, QStringList{"group 3 told"});
    EXPECT_TRUE(master->CommLogText().contains("Msg-In:[F:Serial]zz\x02G"));

    // "BK" is the end of "XBK" in the table; the packet of its own is the break.
    ASSERT_TRUE(station.send("\x02"
                             "BK\x03"));
    ASSERT_TRUE(waitFor([&] { return logPlayerOf(1).Status() == PlayerCodes::kStatusPlaying; }));
    EXPECT_EQ(played.size(), 1);
    master->SerialLink().CloseLink();
}

TEST_F(ControlSource, IgnoredCommandsAreConsumed) {
    useProfile("[CommandCodes]\r\nEndCode=%0D\r\n[IncomingSerialCodes]\r\nG1%0D=GROUP1\r\n");
    settings().SetSerialIgnoreCommands(true);
    master->SerialDataBuffer = "G1\r";
    master->ProcessSerialBuffer();
    EXPECT_TRUE(master->SerialDataBuffer.isEmpty());
    EXPECT_TRUE(played.isEmpty());
    settings().SetSerialIgnoreCommands(false);
    master->SerialDataBuffer = "G1\r";
    master->ProcessSerialBuffer();
    EXPECT_EQ(played, QStringList{"group 1 told"});
}

TEST_F(ControlSource, AGroupCodeWhoseNumberDoesNotFitPlaysNoGroup) {
    master->PerformSerialCommand("GR70000");
    master->PerformSerialCommand("GR99999999999");
    EXPECT_TRUE(played.isEmpty());
    master->PerformSerialCommand("GR 12");
    EXPECT_EQ(played, QStringList{"group 12 told"});
}

TEST_F(ControlSource, TestCodesAreCountedInTheTestWindowUntilItIsClosed) {
    useProfile("[CommandCodes]\r\nStartCode=%02\r\nEndCode=%03\r\n"
               "[IncomingSerialCodes]\r\n%02T%03=TEST\r\n");
    StationDevice station;
    ASSERT_TRUE(station.ok());
    ASSERT_NO_FATAL_FAILURE(openSerialLink(station.device()));
    EXPECT_EQ(master->CommTestWindow(), nullptr);

    ASSERT_TRUE(station.send("\x02T\x03\x02T\x03\x02T\x03"));
    ASSERT_TRUE(waitFor([&] {
        return master->CommTestWindow() && master->CommTestWindow()->lblTestCount->text() == "3";
    }));
    EXPECT_TRUE(master->CommTestWindow()->isVisible());

    // OK closes it: the next test code opens a fresh window that shows 1.
    QPointer<frmCommTest> closed = master->CommTestWindow();
    master->CommTestWindow()->cmdOK->click();
    ASSERT_TRUE(waitFor([&] { return closed.isNull(); }));
    EXPECT_EQ(master->CommTestWindow(), nullptr);
    ASSERT_TRUE(station.send("\x02T\x03"));
    ASSERT_TRUE(waitFor([&] { return master->CommTestWindow() != nullptr; }));
    EXPECT_EQ(master->CommTestWindow()->lblTestCount->text(), "1");
    master->SerialLink().CloseLink();
}

// Codes written by hand in a profile, URL-coded: each byte of a packet from the station, above
// 127 or a "%" included, is the character its code names.
TEST_F(ControlSource, HandWrittenCodesMatchTheirPackets) {
    const struct {
        const char* code;
        QByteArray packet;
    } cases[] = {
        {"%FEA1%FF", "\xFE"
                     "A1\xFF"},
        {"%C3%A9", "\xC3\xA9"},
        {"%2541", "%41"},
        {"%02A1%03", "\x02"
                     "A1\x03"},
    };
    StationDevice station;
    ASSERT_TRUE(station.ok());
    ASSERT_NO_FATAL_FAILURE(openSerialLink(station.device()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        played.clear();
        useProfile("[CommandCodes]\r\nPacketLength=" + QByteArray::number(c.packet.size()) +
                   "\r\n[IncomingSerialCodes]\r\n" + c.code + "=GROUP7\r\n");
        ASSERT_TRUE(station.send(c.packet));
        ASSERT_TRUE(waitFor([&] { return !played.isEmpty(); }));
        EXPECT_EQ(played, QStringList{"group 7 told"});
        EXPECT_TRUE(master->SerialDataBuffer.isEmpty());
    }
    master->SerialLink().CloseLink();
}

// RCS over loopback ------------------------------------------------------------------------

class RCS : public ControlSource {
protected:
    void SetUp() override {
        ControlSource::SetUp();
        // The settings are the profile's, as in the program: a change of master is saved there.
        settings().ReadSettings(kProfile);
        monitorPort = freePort();
        useProfile(QByteArray("[General]\r\nProfileMode=11\r\nMonitorPort=") +
                   QByteArray::number(monitorPort) + "\r\n[IncomingSerialCodes]\r\n@Z=KILL\r\n");
        ASSERT_TRUE(automation.listen(QHostAddress::LocalHost, 0));
        settings().SetMasterMode(nmSerial);
        settings().SetSerialEnabled(true);
        settings().SetSerialMode(smTCPClient);
        settings().SetSerialRemoteAddress(QString("127.0.0.1:%1").arg(automation.serverPort()));
        master->InitialiseNetworkSockets(true);
        ASSERT_TRUE(waitFor([&] { return automation.hasPendingConnections(); }));
        source.reset(automation.nextPendingConnection());
    }
    // Everything the automation system received on the control-source link.
    QByteArray fromSlave() {
        (void)waitFor([&] { return source->bytesAvailable() > 0; }, 3000);
        return source->readAll();
    }
    void send(const QByteArray& bytes) {
        source->write(bytes);
        source->flush();
    }
    // Preset 7 names another control source, listening on `chosen`; its port.
    QByteArray presetSevenListening(QTcpServer& chosen) {
        EXPECT_TRUE(chosen.listen(QHostAddress::LocalHost, 0));
        const QByteArray port = QByteArray::number(chosen.serverPort());
        settings().SetMasterHWBCDMode(7, nmSerial);
        settings().SetMasterHWBCDAddress(7, "127.0.0.1:" + port);
        return port;
    }
    std::unique_ptr<QTcpSocket> connectMonitor() {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, monitorPort);
        EXPECT_TRUE(waitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
    // Split 1 with breaks at 10:30, 10:40 and 10:50, the first one current.
    void openBreaksTenMinutesApart() {
        loadSplits(1);
        writeDay(1, breakLines(1, "10:30:00", {{"0001", 2}}) +
                        breakLines(1, "10:40:00", {{"0001", 2}}) +
                        breakLines(1, "10:50:00", {{"0001", 2}}));
        ASSERT_TRUE(carts.AddCart("0001", 2.0));
        Clock::setNow(QDateTime(QDate(2010, 11, 15), QTime(9, 0)));
        openDayAt("10:30:00");
    }
    static QByteArray readFrom(QTcpSocket& socket, int timeoutMs = 3000) {
        (void)waitFor([&] { return socket.bytesAvailable() > 0; }, timeoutMs);
        return socket.readAll();
    }

    quint16 monitorPort = 0;
    QTcpServer automation;
    std::unique_ptr<QTcpSocket> source;
};

TEST_F(RCS, TheLinkAsksForStatusAndKeyCodesPlayGroupsOrChooseRanges) {
    EXPECT_EQ(fromSlave(), "<Control cmd=\"STATUS?\" />");
    send("@A@C");
    ASSERT_TRUE(waitFor([&] { return played.size() == 2; }));
    EXPECT_EQ(played, (QStringList{"group 41", "group 43"})) << "not passed on to slaves";
    send("@?@C");
    ASSERT_TRUE(waitFor([&] { return rangeBase == 40 && !rangesShown && played.size() == 2; }));
    send("@?@T");
    ASSERT_TRUE(waitFor([&] { return rangeBase == 380; }));
    EXPECT_FALSE(rangesShown);
    EXPECT_EQ(played.size(), 2);
    send("@");
    ASSERT_TRUE(waitFor([&] { return master->SerialDataBuffer == "@"; }));
    send("B");
    ASSERT_TRUE(waitFor([&] { return played.size() == 3; }));
    EXPECT_EQ(played.last(), "group 382");
}

TEST_F(RCS, ACueTimeCuesTheBreakAnOffsetLater) {
    openBreaksTenMinutesApart();
    send("Y 10:30:00 002");
    ASSERT_TRUE(waitFor([&] {
        return std::abs(splits.Split(1)->GetBreakTime(splits.Split(1)->GetCurrentBreakIndex()) -
                        39000.0f) < 0.5f;
    }));
    send("Y 10:40:00 000");
    ASSERT_TRUE(waitFor([&] {
        return std::abs(splits.Split(1)->GetBreakTime(splits.Split(1)->GetCurrentBreakIndex()) -
                        38400.0f) < 0.5f;
    }));
}

TEST_F(RCS, AnOffsetFromATimeWithoutABreakIsIgnored) {
    openBreaksTenMinutesApart();
    cSplit& first = *splits.Split(1);
    QList<float> cued;
    QObject::connect(&first, &cSplit::CurrentBreakChanged, &first,
                     [&] { cued.append(first.GetBreakTime(first.GetCurrentBreakIndex())); });
    // No break at 10:35:00, so the offset counts from nothing: the day's second break (10:40)
    // must not be cued. The cue that follows shows the first was dealt with.
    send("Y 10:35:00 002");
    send("Y 10:50:00 000");
    ASSERT_TRUE(waitFor([&] { return !cued.isEmpty() && cued.last() == 39000.0f; }));
    EXPECT_FALSE(cued.contains(38400.0f)) << "the second break was cued";
}

TEST_F(RCS, TheMonitorPortAnswersStatusAndTheMasterElement) {
    fromSlave();
    auto monitor = connectMonitor();
    const QByteArray status =
        "<Slave status=OK host=127.0.0.1 port=" + QByteArray::number(automation.serverPort()) +
        " />";
    EXPECT_EQ(readFrom(*monitor), status) << "on connecting";
    monitor->write("<Control cmd=\"STATUS?\" />");
    EXPECT_EQ(readFrom(*monitor), status);
    // A trailing CR LF is not answered.
    monitor->write("<Control cmd=\"STATUS?\" />\r\n");
    EXPECT_EQ(readFrom(*monitor, 500), "");
    // The announcing element reaches every monitor connection.
    auto second = connectMonitor();
    EXPECT_EQ(readFrom(*second), status);
    send("<MASTER UID=\"rcs-1\">");
    EXPECT_EQ(readFrom(*second), status);
    EXPECT_EQ(master->SerialRemoteUID, "rcs-1");
}

// An element too long for the monitor port is dropped and named as every link names a line it
// drops: the link and the peer with its port. The request after it is answered.
TEST_F(RCS, AnOverLongMonitorElementIsNamedByTheLinkAndThePeer) {
    fromSlave();
    auto monitor = connectMonitor();
    const QByteArray status = readFrom(*monitor);
    ASSERT_FALSE(status.isEmpty());
    monitor->write("<Control " + QByteArray(5000, 'x') + " /><Control cmd=\"STATUS?\" />");
    EXPECT_EQ(readFrom(*monitor), status);
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(monitor->localPort());
    EXPECT_TRUE(master->CommLogText().contains(
        "DISCARD:[F:Monitor " + peer +
        "]:5012 characters: <Control xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."))
        << master->CommLogText().right(2000).toStdString();
}

TEST_F(RCS, TheMasterLinkComingUpTellsEveryMonitorConnection) {
    QTcpServer up;
    ASSERT_TRUE(up.listen(QHostAddress::LocalHost, 0));
    settings().SetMasterMode(nmTavrinNetwork);
    settings().SetMasterAddress("127.0.0.1");
    master->SetMasterPort(up.serverPort());
    master->InitialiseNetworkSockets(true);
    ASSERT_TRUE(waitFor([&] { return up.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> link(up.nextPendingConnection());
    auto monitor = connectMonitor();
    const QByteArray status = "<Slave status=OK host= port= />";
    EXPECT_EQ(readFrom(*monitor), status) << "on connecting";
    // The master goes, the link comes up again on its own, and the monitor hears of it.
    link->abort();
    ASSERT_TRUE(waitFor([&] { return up.hasPendingConnections(); }));
    link.reset(up.nextPendingConnection());
    EXPECT_EQ(readFrom(*monitor), status);
}

TEST_F(RCS, AConnectRequestTakesOnlyAConfiguredAddressAndNamesItsSender) {
    fromSlave();
    auto monitor = connectMonitor();
    readFrom(*monitor);
    const QString configured = settings().SerialRemoteAddress();
    monitor->write("<Control cmd=\"CONNECT\" host=\"10.9.9.9\" port=\"5000\" />");
    ASSERT_TRUE(waitFor(
        [&] { return master->CommLogText().contains("Monitor CONNECT refused, not configured"); }));
    EXPECT_EQ(settings().SerialRemoteAddress(), configured);
    EXPECT_TRUE(master->CommLogText().contains("10.9.9.9:5000 from 127.0.0.1"));
}

// An automation system repeating its CONNECT for the master it chose is answered each time,
// but the settings are written once, when the selection changed, and the links re-opened once.
TEST_F(RCS, AThousandConnectsForOnePresetWriteTheSettingsOnceAndAreEachAnswered) {
    QTcpServer chosen;
    const QByteArray port = presetSevenListening(chosen);
    const QString settingsIni = ProfileIni::SettingsFile(kProfile);
    const QByteArray before = TestFiles::stamp(settingsIni);
    auto monitor = connectMonitor();
    readFrom(*monitor);
    const QByteArray connect =
        "<Control cmd=\"CONNECT\" host=\"127.0.0.1\" port=\"" + port + "\" />";
    const QByteArray status = "<Slave status=OK host=127.0.0.1 port=" + port + " />";

    monitor->write(connect);
    // The links re-open on the preset and the monitor connections are told.
    EXPECT_EQ(readFrom(*monitor), status);
    ASSERT_TRUE(waitFor([&] { return chosen.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> source(chosen.nextPendingConnection());
    const QByteArray selected = TestFiles::stamp(settingsIni);
    EXPECT_NE(selected, before);
    IniFile saved(settingsIni);
    ASSERT_TRUE(saved.load());
    EXPECT_EQ(saved.readString("Serial", "RemoteAddress", ""), "127.0.0.1:" + port);

    monitor->write(connect.repeated(999));
    QByteArray answers;
    ASSERT_TRUE(waitFor(
        [&] {
            answers += monitor->readAll();
            return answers.count(status) >= 999;
        },
        30000))
        << answers.count(status);
    EXPECT_EQ(answers, status.repeated(999));
    EXPECT_EQ(TestFiles::stamp(settingsIni), selected) << "written again";
    EXPECT_FALSE(chosen.hasPendingConnections()) << "the control source was connected again";
    EXPECT_EQ(source->state(), QAbstractSocket::ConnectedState);
}

// A CONNECT for a preset on a disk that cannot take the settings: the links follow it all the
// same, the communication log says it was not saved, and the file keeps what it held.
TEST_F(RCS, AConnectTheDiskCannotTakeIsFollowedAndSaidNotSaved) {
    QTcpServer chosen;
    const QByteArray port = presetSevenListening(chosen);
    const QString settingsIni = ProfileIni::SettingsFile(kProfile);
    {
        IniFile large(settingsIni);
        ASSERT_TRUE(large.load());
        // Larger than the room left below, which the communication log's lines still find.
        large.writeString("Notes", "Filler", QString(600000, 'x'));
        ASSERT_TRUE(large.save());
    }
    const QByteArray before = TestFiles::read(settingsIni);
    auto monitor = connectMonitor();
    readFrom(*monitor);
    {
        const FileSizeLimit nearlyFull(512 * 1024);
        monitor->write("<Control cmd=\"CONNECT\" host=\"127.0.0.1\" port=\"" + port + "\" />");
        ASSERT_TRUE(waitFor([&] { return chosen.hasPendingConnections(); }));
    }
    EXPECT_TRUE(master->CommLogText().contains(
        "127.0.0.1:" + port +
        " from 127.0.0.1: preset selected, but the settings could not be "
        "saved"))
        << master->CommLogText().right(1000).toStdString();
    EXPECT_EQ(settings().SerialRemoteAddress(), "127.0.0.1:" + port);
    EXPECT_EQ(TestFiles::read(settingsIni), before);
}

TEST_F(RCS, SilenceAfterDataReopensTheLink) {
    fromSlave();
    send("@U");
    ASSERT_TRUE(waitFor([&] { return master->CommLogText().contains("Msg-In:[F:Serial]@U"); }));
    Clock::advance(41000);
    master->CheckControlSourceSilence();
    ASSERT_TRUE(waitFor([&] { return automation.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> again(automation.nextPendingConnection());
    (void)waitFor([&] { return again->bytesAvailable() > 0; }, 3000);
    EXPECT_EQ(again->readAll(), "<Control cmd=\"STATUS?\" />");
}
