/*
 * Tests the master's listening link for a play-out system on a node with no splits loaded, and
 * further down the status text it answers with once split profiles are loaded. The fixture makes
 * the node a master of the play-out kind and listens on localhost at port 0. It reads back the
 * chosen port, connects a fake client and sends the client's greeting. take asks for control and
 * waits for the grant. The tests then check the master's log lines, the lines relayed between the
 * client and a raw slave, and the denial of a second client.
 */
#include "FakePlayoutClient.h"
#include "NetworkFixture.h"
#include "cSplit.h"
#include "uNetControlServer.h"

namespace {

class PlayoutLink : public testing::Test {
protected:
    void SetUp() override {
        node.master.PlayoutLink().SetListenAddress(QHostAddress::LocalHost);
        node.settings().SetMasterMode(nmTavrin);
        // Port 0 lets the system choose a free port, which is read back from the link after the
        // sockets start; a 0 read back means no port was bound.
        node.settings().SetMasterTavrinControlPort(0);
        node.settings().SetAllowSlaveConnections(true);
        node.master.InitialiseNetworkSockets(true);
        port = static_cast<quint16>(node.master.PlayoutLink().ListeningPort());
        ASSERT_NE(port, 0);
        ASSERT_TRUE(playout.connectTo("127.0.0.1", port));
        playout.hello("Studio 1", "Live");
    }

    // Asks for control and returns whether waitFor saw the grant arrive.
    bool take(FakePlayoutClient& client) {
        client.requestControl();
        return waitFor([&] { return client.granted(); });
    }

    Node node{"{NODE}"};
    quint16 port = 0;
    FakePlayoutClient playout;
};

TEST_F(PlayoutLink, AGrantMakesThePlayoutSystemTheMaster) {
    ASSERT_TRUE(take(playout));
    EXPECT_TRUE(node.master.HasMaster());
    EXPECT_TRUE(
        node.master.CommLogText().contains("NetControl Granted:  Studio 1, Live, 127.0.0.1:"));
    // Right after a grant the master sends the split count first and then asks for the current
    // items.
    ASSERT_TRUE(waitFor([&] { return playout.lines().size() >= 2; }));
    EXPECT_EQ(playout.lines()[0], "SET SPLITS COUNTALL,0,0");
    EXPECT_EQ(playout.lines()[1], "GET LOG CURRENTITEMS");

    EXPECT_TRUE(node.master.SendMessageToMaster("LOG PLAYED 2026-12-12T10:00:00"));
    ASSERT_TRUE(
        waitFor([&] { return playout.lines().contains("LOG PLAYED 2026-12-12T10:00:00"); }));
    EXPECT_TRUE(node.master.CommLogText().contains("MsgOut:[T:Tavrin]:LOG PLAYED"));
}

// A line of the play-out system too long for the link is named by the link and the client, as a
// drop of it would be.
TEST_F(PlayoutLink, AnOverLongLineIsNamedByTheLinkAndTheClient) {
    ASSERT_TRUE(take(playout));
    // The line is 4 + 70000 = 70004 characters, the count the discard line reports, and the short
    // line after it must still be processed.
    playout.send("XYZ " + QString(70000, 'x'));
    playout.send("DIS CG RG,40");
    ASSERT_TRUE(waitFor(
        [&] { return node.master.CommLogText().contains("PrcMsg:[F:Tavrin]:DIS CG RG,40"); }));
    EXPECT_TRUE(node.master.CommLogText().contains(
        "DISCARD:[F:Tavrin " + playout.localAddressText() + "]:70004 characters: XYZ xxx"))
        << node.master.CommLogText().toStdString();
}

TEST_F(PlayoutLink, ASecondClientIsDeniedAndTheFirstKeepsControl) {
    ASSERT_TRUE(take(playout));
    FakePlayoutClient second;
    ASSERT_TRUE(second.connectTo("127.0.0.1", port));
    second.hello("Studio 2", "Backup");
    second.requestControl();
    ASSERT_TRUE(waitFor([&] { return second.denials() == 1; }));
    EXPECT_TRUE(
        node.master.CommLogText().contains("NetControl Denied: Studio 2, Backup, 127.0.0.1:"));
    EXPECT_TRUE(node.master.HasMaster());
}

TEST_F(PlayoutLink, TheEndOfControlEndsTheMaster) {
    ASSERT_TRUE(take(playout));
    playout.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return !node.master.HasMaster(); }));
    EXPECT_TRUE(node.master.CommLogText().contains("NetControl Ended: Studio 1, Live, 127.0.0.1:"));
}

TEST_F(PlayoutLink, ItsLinesAreRelayedDownAndNeverAnsweredWithFail) {
    RawPeer slave;
    ASSERT_TRUE(slave.connectTo(node.master.RemoteLink().ListeningPort()));
    slave.greet("TavrinNet3", "{S}");
    ASSERT_TRUE(settle(slave));
    ASSERT_TRUE(take(playout));
    playout.send("DIS CG RG,40");
    // An empty line and a +FAIL line follow, and neither may make the master answer the client
    // with +FAIL.
    playout.send("");
    playout.send("+FAIL LOG GO");
    ASSERT_TRUE(slave.waitForLine("DIS CG RG,40"));
    EXPECT_TRUE(waitFor(
        [&] { return node.master.CommLogText().contains("PrcMsg:[F:Tavrin]:+FAIL LOG GO"); }));
    EXPECT_TRUE(node.master.CommLogText().contains("PrcMsg:[F:Tavrin]:DIS CG RG,40"));
    for (const QString& line : playout.lines())
        EXPECT_FALSE(line.startsWith("+FAIL")) << line.toStdString();

    // Lines from the slave are never passed on to the play-out system.
    slave.send("LOG GO");
    ASSERT_TRUE(settle(slave));
    // The status answer comes after the slave's line has been handled, so it acts as a barrier
    // before checking that LOG GO never reached the client.
    playout.askStatus();
    ASSERT_TRUE(waitFor([&] { return playout.statusAnswers() == 1; }));
    EXPECT_FALSE(playout.lines().contains("LOG GO"));
}

TEST_F(PlayoutLink, AnswersTheStatusQuestion) {
    playout.askStatus();
    ASSERT_TRUE(waitFor([&] { return playout.statusAnswers() == 1; }));
    // With no splits and no slaves both counts are 0, and each line ends in CR LF.
    EXPECT_EQ(playout.status(), "-Number Splits : 0\r\n-Number Slaves      : 0\r\n");
}

TEST_F(PlayoutLink, ReportsItsControllerInTheMasterConfiguration) {
    ASSERT_TRUE(take(playout));
    RawPeer slave;
    ASSERT_TRUE(slave.connectTo(node.master.RemoteLink().ListeningPort()));
    ASSERT_TRUE(waitFor([&] { return slave.lines().size() >= 2; }));
    // The slave's second line reports the controller, naming the client and its address.
    EXPECT_TRUE(slave.lines()[1].startsWith("SET SYS NM,1,Studio 1,127.0.0.1:"));
}

} // namespace

#include "IniFile.h"
#include "ProfileIni.h"
#include "TestEnvironment.h"

namespace {

// Each entry is a section, a key and a value. The file is loaded first, so keys not named here
// keep their values.
void writeSplitIni(int number, const QList<QStringList>& entries) {
    IniFile ini(ProfileIni::ProfileFolder("Status") + QStringLiteral("/Split%1.ini").arg(number));
    ASSERT_TRUE(ini.load());
    for (const QStringList& entry : entries)
        ini.writeString(entry[0], entry[1], entry[2]);
    ASSERT_TRUE(ini.save());
}

// Split 1 has a full log path but only the file name is shown. Split 2 has no current log file, so
// nothing follows Cannot Find, and only split 2 shows the extra server lines. Splitting on CR LF
// leaves a last empty string because the text ends with one.
TEST(PlayoutStatus, DescribesEachSplitWithFileNamesOnly) {
    const QString source = TestEnvironment::dataRoot() + "/Source";
    writeSplitIni(1, {{"General", "SplitName", "North"},
                      {"LogFiles", "SourceDirectory", source},
                      {"AudioSettings", "LogPlayer", "1"},
                      {"AudioSettings", "CartGroupPrimaryPlayer", "2"}});
    writeSplitIni(2, {{"General", "SplitName", "South"},
                      {"LogFiles", "SourceDirectory", source},
                      {"AudioSettings", "LogPlayer", "4"},
                      {"AudioSettings", "CartGroupPrimaryPlayer", "5"},
                      {"QVT", "ServerName", "qvt-south"},
                      {"QVT", "ControlPort", "3"}});
    Node node("{STATUS}");
    node.splits.Settings().SetNumberSplits(2);
    ASSERT_TRUE(node.splits.LoadProfile("Status"));
    node.splits.Split(1)->SetCurrentLogFileName("/srv/logs/deep/AD20261212.log");
    const QStringList lines = node.master.PlayoutStatusText().split("\r\n");
    EXPECT_EQ(lines,
              QStringList({"-Number Splits : 2", "-Split 1 - ", "-Service Name       : North",
                           "-Log File           : Cannot Find AD20261212.log", "-",
                           "-Next Break  : 0 adverts", "-Split 2 - ", "-Service Name       : South",
                           "-Log File           : Cannot Find ", "-",
                           "-QVT Server         : qvt-south", "-QVT Server Port    : 3", "-",
                           "-Next Break  : 0 adverts", "-Number Slaves      : 0", ""}));
}

} // namespace
