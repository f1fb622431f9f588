/*
 * Tests the network master window and its links by driving a Node with RawPeer sockets. The
 * NetworkMaster fixture gives a node that accepts slaves, and NodeWithMaster a node that follows a
 * raw peer as its master; the first slave always takes connection slot 3 and the master link slot
 * 2. The tests cover the greeting and configuration line sent to new connections, line framing,
 * empty, over-long and reply lines, peer identification and replacement by GUID, the thread time
 * slice, subtree reports sent up, the master modes, allow lists, both communication logs, the
 * control source watchdog and failures to open links. Parameter tables supply a name that PrintTo
 * and the test names use.
 */
#include "Clock.h"
#include "ISystemInfo.h"
#include "NetworkFixture.h"
#include "ProgramVersion.h"

#include "TestEnvironment.h"
#include "ThreadTimeSlice.h"
#include "bwGeneral.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The node's GUID, which its greeting must end with.
constexpr const char* kOwnGUID = "{0000-OWN}";

class NetworkMaster : public testing::Test {
protected:
    void SetUp() override { node.acceptSlaves(); }

    // A slave peer that has connected and received the node's greeting and master config.
    std::unique_ptr<RawPeer> slavePeer() {
        // Two lines arrive before anything else: the greeting and the SET SYS NM configuration
        // line.
        auto peer = std::make_unique<RawPeer>();
        EXPECT_TRUE(peer->connectTo(node.port()));
        EXPECT_TRUE(waitFor([&] { return peer->lines().size() >= 2; }));
        return peer;
    }

    QStringList processed() const {
        QStringList out;
        for (const QString& entry : node.master.CommLogText().split("\r\n"))
            if (entry.contains(" PrcMsg:"))
                out.append(entry.mid(entry.indexOf(" PrcMsg:") + 8));
        return out;
    }

    Node node{kOwnGUID};
};

TEST_F(NetworkMaster, GreetsANewConnectionAndTellsItsMasterConfiguration) {
    auto peer = slavePeer();
    // The version the About box shows, the build's.
    EXPECT_TRUE(peer->lines()[0].startsWith("+Connected AppName=\"TavrinNet3\" Version=\"" +
                                            ProgramVersion::Current().NumberText() + "\""))
        << peer->lines()[0].toStdString();
    // Guards against a build whose version was never filled in.
    EXPECT_NE(ProgramVersion::Current().NumberText(), "0.0.0");
    EXPECT_TRUE(peer->lines()[0].endsWith(QStringLiteral(" GUID=\"%1\"").arg(kOwnGUID)));
    // With no master mode set, the configuration line carries mode 0 only.
    EXPECT_EQ(peer->lines()[1], "SET SYS NM,0");
    EXPECT_TRUE(node.master.CommLogText().contains("NewCon:[I:127.0.0.1]"));
    // The first slave lands in slot 3.
    EXPECT_EQ(node.master.GetConnectionSlotInfo(3).ConnectionName, "127.0.0.1");
}

struct FramingCase {
    const char* name;
    QList<QByteArray> pieces;
    QStringList lines; // what reaches the interpreter, tagged
};

void PrintTo(const FramingCase& c, std::ostream* out) {
    *out << c.name;
}

class NetworkFraming : public NetworkMaster, public testing::WithParamInterface<FramingCase> {};

TEST_P(NetworkFraming, LinesReachTheInterpreterWhole) {
    auto peer = slavePeer();
    // Each piece is written on its own so that the framer must join and split across reads.
    for (const QByteArray& piece : GetParam().pieces) {
        peer->sendRaw(piece);
        // The pause makes the next piece arrive in a separate read.
        QTest::qWait(20); // separate reads
    }
    ASSERT_TRUE(settle(*peer));
    QStringList expected = GetParam().lines;
    // Every case also ends with a "?" line from the peer, which the expected list adds after the
    // table's lines.
    expected.append("[F:127.0.0.1]:?");
    EXPECT_EQ(processed(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NetworkFraming,
    testing::Values(FramingCase{"SplitRead", {"XLOG G", "O\r\n"}, {"[F:127.0.0.1]:XLOG GO"}},
                    FramingCase{"CR", {"A1\rA2\r"}, {"[F:127.0.0.1]:A1", "[F:127.0.0.1]:A2"}},
                    FramingCase{"LF", {"A1\nA2\n"}, {"[F:127.0.0.1]:A1", "[F:127.0.0.1]:A2"}},
                    FramingCase{"CRLFAcrossReads",
                                {"A1\r", "\nA2\r\n"},
                                {"[F:127.0.0.1]:A1", "[F:127.0.0.1]:A2"}},
                    FramingCase{"Backspace", {"AB\bC\r"}, {"[F:127.0.0.1]:AC"}},
                    FramingCase{"EmptyLine", {"\r\r"}, {"[F:127.0.0.1]:", "[F:127.0.0.1]:"}}),
    [](const testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

TEST_F(NetworkMaster, AnEmptyLineIsRefusedWithFail) {
    auto peer = slavePeer();
    peer->sendRaw("\r");
    ASSERT_TRUE(settle(*peer));
    // The refusal carries the empty command, hence the trailing space.
    EXPECT_TRUE(peer->lines().contains("+FAIL "));
}

// The empty lines of one connection that the node's log box counts; how many entries it took
// is given back too.
qint64 emptyLinesLogged(const QString& box, int& entries) {
    // Matches an entry's time word, then either a plain PrcMsg entry with nothing after the tag or
    // one prefixed with "Repeated N more times: ".
    static const QRegularExpression entry(
        QStringLiteral(R"(^\S+ (?:Repeated (\d+) more times: )?PrcMsg:\[F:127\.0\.0\.1\]:$)"));
    qint64 lines = 0;
    entries = 0;
    for (const QString& written : box.split("\r\n")) {
        const QRegularExpressionMatch match = entry.match(written);
        if (!match.hasMatch())
            continue;
        ++entries;
        // A plain entry counts one line and a repeated one counts N, so one plain entry plus
        // "Repeated 99999 more times" gives 100000 lines in two entries.
        lines += match.captured(1).isEmpty() ? 1 : match.captured(1).toLongLong();
    }
    return lines;
}

// A slave that sends nothing but line ends: each empty line is answered, the log holds a few
// entries that count them, and the other connections are served while the flood is handled.
TEST_F(NetworkMaster, AFloodOfEmptyLinesIsAnsweredInPiecesAndLoggedOnce) {
    constexpr int kLines = 100000;
    auto flooding = slavePeer();
    auto other = slavePeer();
    // References are the connection slots in the order the peers connected.
    const std::int32_t floodingReference = 3;
    const std::int32_t otherReference = 4;
    int answered = 0;
    int answeredBeforeTheOther = -1;
    QObject::connect(&node.master.RemoteLink(), &uComm3::DataSent,
                     [&](const QString& data, std::int32_t reference) {
                         // Counts the flood's answers and records how many had gone out when the
                         // other connection's "*" was sent.
                         if (reference == floodingReference && data == "+FAIL \r\n")
                             ++answered;
                         else if (reference == otherReference && data == "*\r\n")
                             answeredBeforeTheOther = answered;
                     });
    // The flood, and a line of the other connection right behind it.
    flooding->sendRaw(QByteArray(kLines, '\r'));
    other->send("?");
    ASSERT_TRUE(waitFor([&] { return answeredBeforeTheOther >= 0; }));
    // Fewer than all answers before the other's reply shows the flood is handled in pieces between
    // other connections' work.
    EXPECT_LT(answeredBeforeTheOther, kLines) << "the other connection waited for the whole flood";

    // Every empty line answered, none lost.
    EXPECT_TRUE(waitFor([&] { return flooding->lines().count("+FAIL ") == kLines; }, 60000))
        << flooding->lines().count("+FAIL ");
    EXPECT_TRUE(other->waitForLine("*"));
    int entries = 0;
    EXPECT_EQ(emptyLinesLogged(node.master.CommLogText(), entries), kLines);
    // The repeats are folded into a few counting entries instead of one entry per line.
    EXPECT_LE(entries, 4) << node.master.CommLogText().toStdString();
}

TEST_F(NetworkMaster, AnOverLongLineIsDroppedAndTheLinkGoesOn) {
    auto peer = slavePeer();
    // "XYZ " plus 70000 characters is 70004, over the line limit; the AFTER line behind it must
    // still get through.
    peer->sendRaw("XYZ " + QByteArray(70000, 'x') + "\r\nAFTER\r\n");
    ASSERT_TRUE(settle(*peer));
    // The discard entry names the link as Slave with the peer's address and gives the dropped
    // length.
    EXPECT_TRUE(node.master.CommLogText().contains("DISCARD:[F:Slave " + peer->localAddressText() +
                                                   "]:70004 characters"))
        << node.master.CommLogText().toStdString();
    EXPECT_EQ(processed(), QStringList({"[F:127.0.0.1]:AFTER", "[F:127.0.0.1]:?"}));
    EXPECT_TRUE(peer->isConnected());
}

// Lines starting with "+" are replies: each is logged as received, and a fail notice in any case
// goes to the interpreter with the (FAIL) tag and without its prefix; a bare "+FAIL" reaches it
// not at all.
TEST_F(NetworkMaster, RepliesAreLoggedAndAFailNoticeCausesNothing) {
    auto peer = slavePeer();
    peer->send("+OK");
    peer->send("+fail CG PLAY 3");
    peer->send("+FAIL");
    ASSERT_TRUE(settle(*peer));
    const QString log = node.master.CommLogText();
    EXPECT_TRUE(log.contains("RecMsg:[F:127.0.0.1]:+OK"));
    EXPECT_TRUE(log.contains("RecMsg:[F:127.0.0.1]:+fail CG PLAY 3"));
    EXPECT_EQ(processed(), QStringList({"[F:127.0.0.1](FAIL):CG PLAY 3", "[F:127.0.0.1]:?"}));
    // No fail notice ever draws a +FAIL back, which could make two nodes bounce refusals forever.
    EXPECT_TRUE(peer->linesStartingWith("+FAIL").isEmpty());
}

// networkComputer and corbelline are the flags the greeting's app name should set in the slot.
struct GreetingCase {
    const char* name;
    QString appName;
    bool networkComputer;
    bool corbelline;
};

void PrintTo(const GreetingCase& c, std::ostream* out) {
    *out << c.name;
}

class Greeting : public NetworkMaster, public testing::WithParamInterface<GreetingCase> {};

TEST_P(Greeting, IdentifiesThePeer) {
    const GreetingCase& c = GetParam();
    auto peer = slavePeer();
    peer->greet(c.appName, "{G-1}");
    ASSERT_TRUE(settle(*peer));
    const NetworkConnectionInfo info = node.master.GetConnectionSlotInfo(3);
    EXPECT_EQ(info.AppName, c.appName);
    // The version comes from the greet helper, the same for every case.
    EXPECT_EQ(info.Version, "3.0.1");
    EXPECT_EQ(info.GUID, "{G-1}");
    EXPECT_EQ(info.IsNetworkComputer, c.networkComputer);
    EXPECT_EQ(info.IsCorbelline, c.corbelline);
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), c.networkComputer ? 1 : 0);
    const QStringList gets = peer->linesStartingWith("GET ");
    // A network computer is asked at once for its current state with these five queries, in this
    // order.
    if (c.networkComputer)
        EXPECT_EQ(gets, QStringList({"GET SPLITS NAMES", "GET CG INS,INUSE", "GET CGR INS",
                                     "GET CG STATUS", "GET LOG STATUS"}));
    else
        EXPECT_TRUE(gets.isEmpty());
    // Only a Corbelline program is sent the counts as well.
    EXPECT_EQ(peer->linesStartingWith("SET SPLITS COUNTALL").size(), c.corbelline ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Greeting,
    testing::Values(GreetingCase{"NetworkProgram", "TavrinNet3", true, false},
                    GreetingCase{"NetworkProgramOtherCase", "TAVRINNET3", true, false},
                    GreetingCase{"OlderNetworkProgram", "ZiruzezudoradaV3", true, false},
                    GreetingCase{"Corbelline", "duderadaruvi3", false, true},
                    GreetingCase{"OtherProgram", "Notepad", false, false}),
    [](const testing::TestParamInfo<GreetingCase>& info) { return info.param.name; });

// The second GUID differs only in case, so it counts as the same computer: the older connection is
// closed, slot 3 is cleared and the new link is not sent the five queries.
TEST_F(NetworkMaster, AComputerThatConnectsAgainReplacesItsOlderConnection) {
    auto first = slavePeer();
    first->greet("TavrinNet3", "{DUP}");
    ASSERT_TRUE(settle(*first));
    auto second = slavePeer();
    second->greet("TavrinNet3", "{dup}");
    ASSERT_TRUE(settle(*second));
    EXPECT_TRUE(waitFor([&] { return !first->isConnected(); }));
    EXPECT_TRUE(second->linesStartingWith("GET ").isEmpty());
    EXPECT_EQ(node.master.GetConnectionSlotInfo(3).AppName, "");
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), 1);
}

// Empty GUIDs are never matched to each other, so both links stay and both count as slaves.
TEST_F(NetworkMaster, PeersWithoutAGUIDReplaceNobody) {
    auto first = slavePeer();
    first->greet("TavrinNet3", "");
    ASSERT_TRUE(settle(*first));
    auto second = slavePeer();
    second->greet("TavrinNet3", "");
    ASSERT_TRUE(settle(*second));
    EXPECT_TRUE(first->isConnected());
    EXPECT_EQ(second->linesStartingWith("GET ").size(), 5);
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), 2);
}

TEST_F(NetworkMaster, TheMainThreadRunsOnAShortSliceWhileComputersAreConnectedBelow) {
    using namespace std::chrono_literals;
    const std::chrono::nanoseconds own = ThreadTimeSlice::Current();
    // A zero slice means the kernel cannot say, so nothing here could be checked.
    if (own == 0ns)
        GTEST_SKIP() << "this kernel reports no time slice per thread";
    const std::chrono::nanoseconds shortSlice = ThreadTimeSlice::kShort;
    auto client = slavePeer();
    client->greet("Notepad", "{N}");
    ASSERT_TRUE(settle(*client));
    // A peer that is not a network computer leaves the slice as it was.
    EXPECT_EQ(ThreadTimeSlice::Current(), own) << "a client is no computer below";

    auto a = slavePeer();
    a->greet("TavrinNet3", "{A}");
    ASSERT_TRUE(settle(*a));
    // The first network computer below switches the main thread to the short slice.
    EXPECT_EQ(ThreadTimeSlice::Current(), shortSlice);
    auto b = slavePeer();
    b->greet("TavrinNet3", "{B}");
    ASSERT_TRUE(settle(*b));

    a->close();
    ASSERT_TRUE(waitFor([&] { return node.master.GetNumberSlavesConnected() == 1; }));
    EXPECT_EQ(ThreadTimeSlice::Current(), shortSlice) << "one computer is still below";
    b->close();
    ASSERT_TRUE(waitFor([&] { return node.master.GetNumberSlavesConnected() == 0; }));
    // The slice goes back only when the count of network computers drops to zero.
    EXPECT_EQ(ThreadTimeSlice::Current(), own);
}

// A node with a master (a raw peer) and slaves (raw peers).
class NodeWithMaster : public testing::Test {
protected:
    void SetUp() override {
        // The raw master listens first; the node is then pointed at its port, and the test waits
        // until the node reports the master link as up.
        ASSERT_TRUE(up.listen());
        node.followMaster(up.listeningPort(), true);
        ASSERT_TRUE(up.acceptNode());
        ASSERT_TRUE(waitFor([&] { return node.master.HasMaster(); }));
    }

    // Connects a peer and greets it as a network computer with the given GUID.
    std::unique_ptr<RawPeer> slave(const QString& guid) {
        auto peer = std::make_unique<RawPeer>();
        EXPECT_TRUE(peer->connectTo(node.port()));
        peer->greet("TavrinNet3", guid);
        EXPECT_TRUE(settle(*peer));
        return peer;
    }

    Node node{kOwnGUID};
    RawPeer up;
};

// A line of the master too long for the link is named as a drop of the master would be: by the
// link and the master's address.
TEST_F(NodeWithMaster, AnOverLongLineOfTheMasterIsNamedByTheLinkAndThePeer) {
    // The GET TIME line behind the over-long one is answered, which shows the master link goes on
    // after the drop.
    up.sendRaw("XYZ " + QByteArray(70000, 'x') + "\r\nGET TIME\r\n");
    ASSERT_TRUE(waitFor([&] { return !up.linesStartingWith("SET TIME").isEmpty(); }));
    // The entry names the link as Master with the peer's address and shows the start of the
    // dropped line.
    EXPECT_TRUE(node.master.CommLogText().contains("DISCARD:[F:Master " + up.localAddressText() +
                                                   "]:70004 characters: XYZ xxx"))
        << node.master.CommLogText().toStdString();
}

TEST_F(NodeWithMaster, GreetsItsMasterAndAsksForTheCurrentItems) {
    // On connecting, the node greets its master, asks for the current items, then reports its mode
    // 2 with the master's and its own address and port.
    ASSERT_TRUE(up.waitForLine("GET LOG CURRENTITEMS"));
    EXPECT_TRUE(up.lines()[0].startsWith("+Connected AppName=\"TavrinNet3\""));
    EXPECT_EQ(up.lines()[1], "GET LOG CURRENTITEMS");
    ASSERT_TRUE(waitFor([&] { return up.lines().size() >= 3; }));
    EXPECT_EQ(up.lines()[2].toStdString(), QStringLiteral("SET SYS NM,2,127.0.0.1:%1,127.0.0.1:%2")
                                               .arg(up.listeningPort())
                                               .arg(node.port())
                                               .toStdString());
    // The master's own greeting is stored but never makes it a slave.
    up.greet("TavrinNet3", "{UP}");
    ASSERT_TRUE(settle(up));
    EXPECT_EQ(node.master.GetConnectionSlotInfo(2).GUID, "{UP}");
    EXPECT_FALSE(node.master.GetConnectionSlotInfo(2).IsNetworkComputer);
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), 0);
}

TEST_F(NodeWithMaster, ReportsTheWholeSubtreeUp) {
    auto a = slave("{A}");
    // Before A reports, the summary counts only A itself: 0 and 1.
    ASSERT_TRUE(up.waitForLine("SET SPLITS COUNTALL,0,1"));
    ASSERT_TRUE(up.waitForLine("SET SLAVES GUIDS,{A}"));
    a->send("SET SPLITS COUNTALL,3,2");
    a->send("SET SLAVES GUIDS,{A1} {A2}");
    // A's report of 3 and 2 goes up as 3 and 3: the first number as given, the second plus one for
    // A; A's GUID leads the list of its slaves.
    ASSERT_TRUE(up.waitForLine("SET SPLITS COUNTALL,3,3"));
    ASSERT_TRUE(up.waitForLine("SET SLAVES GUIDS,{A} {A1} {A2}"));
    EXPECT_EQ(node.master.GetNumberSplitsConnected(false), 3);
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), 3);

    // A count that does not fit is not stored, and the summary still goes up.
    up.lines().clear();
    // 99999 is rejected and the stored 3 and 3 are sent up again.
    a->send("SET SPLITS COUNTALL,99999,1");
    ASSERT_TRUE(up.waitForLine("SET SPLITS COUNTALL,3,3"));
}

TEST_F(NodeWithMaster, TheLastNetworkComputerLeavingTellsTheMasterOnce) {
    auto a = slave("{A}");
    auto b = slave("{B}");
    a->send("SET SPLITS COUNTALL,2,1");
    ASSERT_TRUE(settle(*a));
    up.lines().clear();
    a->close();
    // Without A, only B is counted, and B has reported nothing.
    ASSERT_TRUE(up.waitForLine("SET SPLITS COUNTALL,0,1"));
    ASSERT_TRUE(up.waitForLine("SET SLAVES GUIDS,{B}"));
    EXPECT_FALSE(up.lines().contains("CG EDITED"));
    b->close();
    // The edit notices go up only when the last network computer leaves.
    ASSERT_TRUE(up.waitForLine("CG EDITED"));
    ASSERT_TRUE(up.waitForLine("LOG EDITED"));
    // The "?" and its "*" make sure every earlier line has arrived before the counts are taken.
    up.send("?");
    ASSERT_TRUE(up.waitForLine("*"));
    EXPECT_EQ(up.lines().count("CG EDITED"), 1);
    EXPECT_EQ(up.lines().count("LOG EDITED"), 1);
}

// A fail notice from the master is logged with the master's tag and (FAIL), and is not relayed
// down to the slave.
TEST_F(NodeWithMaster, AFailNoticeFromTheMasterIsLoggedOnly) {
    auto a = slave("{A}");
    up.send("+FAIL LOG GO");
    ASSERT_TRUE(settle(up));
    EXPECT_TRUE(node.master.CommLogText().contains("PrcMsg:[F:002](FAIL):LOG GO"));
    ASSERT_TRUE(settle(*a));
    EXPECT_FALSE(a->lines().contains("LOG GO"));
}

TEST_F(NodeWithMaster, TheMasterLinkIsTriedAgainAfterItIsLost) {
    // The caption signal shows that the loss of the master reaches the window.
    QSignalSpy caption(&node.master, &frmNetworkMaster::NetMasterCaptionChanged);
    up.close();
    ASSERT_TRUE(waitFor([&] { return !node.master.HasMaster(); }));
    EXPECT_FALSE(caption.isEmpty());
    ASSERT_TRUE(up.acceptNode());
    // The node keeps retrying, so accepting again brings the link back within 20 seconds.
    EXPECT_TRUE(waitFor([&] { return node.master.HasMaster(); }, 20000));
}

// result is the expected return of SendMessageToMaster for that mode.
struct ModeCase {
    const char* name;
    int mode;
    bool result;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.name;
}

class SendToMaster : public NodeWithMaster, public testing::WithParamInterface<ModeCase> {};

TEST_P(SendToMaster, FollowsTheMasterMode) {
    node.settings().SetMasterMode(GetParam().mode);
    up.lines().clear();
    EXPECT_EQ(node.master.SendMessageToMaster("LOG PLAYED 2026-12-12T10:00:00"), GetParam().result);
    up.send("?");
    ASSERT_TRUE(up.waitForLine("*"));
    // The line reaches the master only in mode 2; in the other cases that return true it is
    // accepted but not sent.
    EXPECT_EQ(up.lines().contains("LOG PLAYED 2026-12-12T10:00:00"), GetParam().mode == 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendToMaster,
    testing::Values(ModeCase{"None", nmNone, true}, ModeCase{"Network", nmTavrinNetwork, true},
                    ModeCase{"ControlSource", nmSerial, false}, ModeCase{"Unknown", 7, false}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

TEST(NetworkMasterLinks, RefusesAPeerOutsideTheAllowList) {
    Node node(kOwnGUID);
    node.settings().SetAllowedPeers("127.0.0.2 127.0.0.3");
    node.acceptSlaves();
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, node.port());
    ASSERT_TRUE(
        waitFor([&] { return node.master.CommLogText().contains("Refused:[I:127.0.0.1]"); }));
    // The refused socket is closed, and no connection or slave is counted.
    EXPECT_TRUE(waitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(node.master.GetNumberSlavesConnected(), 0);
    EXPECT_EQ(node.master.RemoteLink().ConnectionCount(), 0);
}

// A peer that connects and resets before the program takes the connection: the log says so,
// and names no refusal of an empty address.
TEST(NetworkMasterLinks, APeerGoneBeforeItsConnectionIsTakenIsLoggedAsGone) {
    Node node(kOwnGUID);
    node.settings().SetAllowedPeers("127.0.0.1");
    node.acceptSlaves();
    // A bare socket is used so that the connection can be reset before the node's server takes it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<quint16>(node.port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The handshake completes in the kernel; the program has not taken the connection yet.
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
    // Linger on with a zero time makes close send a reset instead of a normal shutdown.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    ASSERT_TRUE(waitFor([&] {
        return node.master.CommLogText().contains("gone before its connection was taken");
    })) << node.master.CommLogText().toStdString();
    // No refusal entry with an empty address is written for the vanished peer.
    EXPECT_FALSE(node.master.CommLogText().contains("Refused:[I:]"));
    EXPECT_EQ(node.master.RemoteLink().ConnectionCount(), 0);
}

TEST(NetworkMasterLinks, NoNetworkOpensNothing) {
    const QString before = IGeneralUtility::StartupOptions();
    // The startup option stops the node from listening even though slave connections are allowed.
    IGeneralUtility::SetStartupOptions("/PROFILE=X /NONETWORK ");
    Node node(kOwnGUID);
    node.settings().SetAllowSlaveConnections(true);
    EXPECT_TRUE(node.master.LoadSettings());
    // The options are restored before the check so that no later test inherits them.
    IGeneralUtility::SetStartupOptions(before);
    EXPECT_FALSE(node.master.RemoteLink().Listening());
}

TEST(NetworkMasterWindow, EscFromItsLogClosesIt) {
    Node node(kOwnGUID);
    node.master.show();
    auto* log = node.master.findChild<QPlainTextEdit*>();
    ASSERT_NE(log, nullptr);
    // Esc in the log box hides the whole window.
    QTest::keyClick(log, Qt::Key_Escape);
    EXPECT_TRUE(node.master.isHidden());
}

TEST(NetworkMasterWindow, ItsLogIsInAFixedPitchFontOnceShownAndKeepsItsText) {
    Node node(kOwnGUID);
    auto* log = node.master.findChild<QPlainTextEdit*>();
    ASSERT_NE(log, nullptr);
    // Text added before the window is first shown must still appear in the box once it is shown.
    node.master.AddToCommLog(QStringLiteral("before the window was shown"));
    node.master.show();
    EXPECT_EQ(log->font().family(), "Courier New");
    EXPECT_EQ(log->font().styleHint(), QFont::Monospace);
    QTRY_VERIFY_WITH_TIMEOUT(log->toPlainText().contains("before the window was shown"), 5000);
    // Hiding and showing again keeps the fixed-pitch font.
    node.master.hide();
    node.master.show();
    EXPECT_EQ(log->font().family(), "Courier New");
}

TEST(NetworkMasterLinks, OwnNameAsMasterOpensNoLinkAndShowsNothing) {
    Node node(kOwnGUID);
    node.settings().SetMasterMode(nmTavrinNetwork);
    // The master address is the node's own computer name, in lower case.
    node.settings().SetMasterAddress(ISystemInfo::ComputerName().toLower());
    // The call succeeds, but no link is opened to the node itself.
    EXPECT_TRUE(node.master.InitialiseNetworkSockets());
    EXPECT_FALSE(node.master.RemoteLink().IsOpen());
}

struct ConfigCase {
    const char* name;
    // setup runs after the node listens and before the peer connects, so the configuration line
    // reflects it.
    std::function<void(cNetworkControl&)> setup;
    QString report;
};

void PrintTo(const ConfigCase& c, std::ostream* out) {
    *out << c.name;
}

class MasterConfigReport : public testing::TestWithParam<ConfigCase> {};

TEST_P(MasterConfigReport, DescribesTheMaster) {
    Node node(kOwnGUID);
    node.acceptSlaves();
    GetParam().setup(node.settings());
    RawPeer peer;
    ASSERT_TRUE(peer.connectTo(node.port()));
    ASSERT_TRUE(waitFor([&] { return peer.lines().size() >= 2; }));
    EXPECT_EQ(peer.lines()[1], GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MasterConfigReport,
    testing::Values(ConfigCase{"None", [](cNetworkControl&) {}, "SET SYS NM,0"},
                    ConfigCase{"PlayoutWithoutClient",
                               [](cNetworkControl& c) { c.SetMasterMode(1); }, "SET SYS NM,1,,"},
                    ConfigCase{"SerialTCPClient",
                               [](cNetworkControl& c) {
                                   c.SetMasterMode(3);
                                   c.SetSerialEnabled(true);
                                   c.SetSerialMode(smTCPClient);
                                   c.SetSerialRemoteAddress("rcs:7000");
                               },
                               "SET SYS NM,3,rcs:7000"},
                    ConfigCase{"SerialListener",
                               [](cNetworkControl& c) {
                                   c.SetMasterMode(3);
                                   c.SetSerialEnabled(true);
                                   c.SetSerialMode(smTCPListen);
                                   c.SetSerialPortNumber(7001);
                               },
                               "SET SYS NM,3,7001"},
                    ConfigCase{"SerialCOM",
                               [](cNetworkControl& c) {
                                   c.SetMasterMode(3);
                                   c.SetSerialEnabled(true);
                                   c.SetSerialMode(smCOMPort);
                                   c.SetSerialPortNumber(2);
                               },
                               "SET SYS NM,3,COM2,9600%2Cn%2C8%2C1"},
                    ConfigCase{"SerialDisabled", [](cNetworkControl& c) { c.SetMasterMode(3); },
                               "SET SYS NM,3"}),
    [](const testing::TestParamInfo<ConfigCase>& info) { return info.param.name; });

TEST(CommunicationLog, TheBoxKeepsWholeRecentEntries) {
    Node node(kOwnGUID);
    // Tabs and control characters stay in the box as they came.
    node.master.AddToCommLog(QStringLiteral("A\tB\x1b") + "\r\n");
    EXPECT_TRUE(node.master.CommLogText().endsWith(" A\tB\x1b\r\n"));
    for (int i = 0; i < 2000; ++i)
        node.master.AddToCommLog(QStringLiteral("LINE %1").arg(i));
    const QString text = node.master.CommLogText();
    // After 2000 entries the box stays within its limit plus the length of one entry, and ends
    // with the newest one.
    EXPECT_LE(text.size(), frmNetworkMaster::kCommLogBoxLimit + 40);
    EXPECT_TRUE(text.endsWith(" LINE 1999\r\n"));
    // Whole entries only.
    EXPECT_EQ(text.left(text.indexOf(' ')).count(':'), 2);
}

TEST(CommunicationLog, TheFileEntryEscapesControlCharacters) {
    // Without splits the entry goes to the debug log, escaped the same way as in the file.
    IGeneralUtility::SetDebugPath(TestEnvironment::dataRoot() + "/commlog-debug/");
    IGeneralUtility::SetDebugLevel(5);
    // A window without a parent has no splits, so its entries go straight to the debug log.
    frmNetworkMaster lone(nullptr);
    lone.AddToCommLog(QStringLiteral("RecMsg:A\tB\nC\rD\x1b"
                                     "E"));
    bwGeneral::FlushDebugLog();
    const QString file = bwGeneral::CurrentDebugLogFile();
    // Debug logging is turned off again before any assertion can stop the test.
    IGeneralUtility::SetDebugLevel(0);
    IGeneralUtility::SetDebugPath(QString());
    QFile log(file);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromLatin1(log.readAll());
    // In the file, each control character becomes its code in two hex digits in braces, as in the
    // tab shown as {09}.
    EXPECT_TRUE(text.contains("No Splits, so writing direct: RecMsg:A{09}B{0A}C{0D}D{1B}E"))
        << text.toStdString();
    EXPECT_TRUE(lone.CommLogText().endsWith(" RecMsg:A\tB\nC\rD\x1b"
                                            "E\r\n"))
        << "the box keeps the text as it came";
}

TEST_F(NetworkMaster, EachConnectionKeepsItsOwnRecentTrafficFromAWholeEntry) {
    auto peer = slavePeer();
    // 600 lines of about 67 characters each, more than one connection's log may hold.
    const QString filler(60, QLatin1Char('x'));
    for (int i = 0; i < 600; ++i)
        peer->send(QStringLiteral("ZZ %1 ").arg(i, 3, 10, QLatin1Char('0')) + filler);
    ASSERT_TRUE(settle(*peer));
    const QString log = node.master.GetConnectionSlotInfo(3).ConnectionLog.Text();
    EXPECT_LE(log.size(), NetworkConnectionInfo::kConnectionLogLimit);
    // The log is trimmed by whole entries, so it ends up close to the limit but never over it.
    EXPECT_GT(log.size(), NetworkConnectionInfo::kConnectionLogLimit - 200);
    // The oldest entries went; what is left starts at an entry's date.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} (<-|->)")
                    .match(log)
                    .hasMatch())
        << log.left(60).toStdString();
    EXPECT_FALSE(log.contains("ZZ 000 "));
    EXPECT_TRUE(log.contains(" <-ZZ 599 " + filler + "\r\n"));
    // The node's own sends are entered too: the answers to the pings.
    EXPECT_TRUE(log.contains(" ->*\r\n"));
    // A connection that closes forgets its traffic.
    peer->close();
    // The slot's log is emptied once the connection closes.
    EXPECT_TRUE(
        waitFor([&] { return node.master.GetConnectionSlotInfo(3).ConnectionLog.IsEmpty(); }));
}

} // namespace

namespace {

TEST(ControlSourceWatchdog, ReopensASilentControlSourceOncePerSilence) {
    // Listening on port 0 gets a free port, which is released at once for the control source to
    // use.
    QTcpServer probe; // a free port for the control source to listen on
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    // The clock is set by hand so that the silence can be advanced in exact steps.
    Clock::setManual(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Node node(kOwnGUID);
    // The listener is put on loopback so that the local socket can reach it.
    node.master.SerialLink().SetListenAddress(QHostAddress::LocalHost);
    node.settings().SetMasterMode(nmSerial);
    node.settings().SetSerialEnabled(true);
    node.settings().SetSerialMode(smTCPListen);
    node.settings().SetSerialPortNumber(port);
    node.settings().SetSerialProfileMode(spmRCS);
    node.master.InitialiseNetworkSockets(true);
    ASSERT_TRUE(node.master.SerialLink().Listening());
    const auto reopenings = [&] {
        return node.master.CommLogText().count("Control source silent");
    };

    QTcpSocket source;
    source.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    ASSERT_TRUE(waitFor([&] { return source.state() == QAbstractSocket::ConnectedState; }));
    // Until data has arrived there is no silence to measure, so nothing is reopened.
    node.master.CheckControlSourceSilence();
    EXPECT_EQ(reopenings(), 0); // no data yet: nothing to miss
    source.write("<Control cmd=\"STATUS\"/>");
    // The parser consumes a whole element at once, so its arrival shows in the log, not the buffer.
    ASSERT_TRUE(waitFor([&] { return node.master.CommLogText().contains("Msg-In:[F:Serial]"); }));
    // The whole element was consumed, so the buffer is empty again.
    EXPECT_TRUE(node.master.SerialDataBuffer.isEmpty());
    // 40 seconds of silence is not yet enough, 41 seconds is; the link is reopened once and
    // listens again.
    Clock::advance(40000);
    node.master.CheckControlSourceSilence();
    EXPECT_EQ(reopenings(), 0);
    Clock::advance(1000);
    node.master.CheckControlSourceSilence();
    EXPECT_EQ(reopenings(), 1);
    EXPECT_TRUE(node.master.SerialLink().Listening());
    // Another 10 seconds of the same silence brings no second reopening.
    Clock::advance(10000);
    node.master.CheckControlSourceSilence();
    EXPECT_EQ(reopenings(), 1);                          // once per silence
    EXPECT_EQ(node.master.RemoteLink().IsOpen(), false); // the other links stay as they are
    // The clock goes back to real time for later tests.
    Clock::useSystemTime();
}

} // namespace

#include "LinkSettings.h"
#include "TestEnvironment.h"
#include "ThreadTimeSlice.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

TEST(OpeningLinks, AFailureIsShownToTheOperatorButNeverForNetworkInput) {
    // A server on the port makes the node's own listen fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    Node node(kOwnGUID);
    node.master.SetNetworkPort(taken.serverPort());
    node.settings().SetAllowSlaveConnections(true);
    // Called with true the failure is not shown; called with false one message tells the operator.
    EXPECT_TRUE(node.master.InitialiseNetworkSockets(true));
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_TRUE(node.master.InitialiseNetworkSockets(false));
    ASSERT_EQ(TestEnvironment::shownMessages().size(), 1);
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.startsWith(
        "There was a problem opening the connection that allows Network Slaves to connect"));
}

TEST(ControlSourceLink, OpensTheCOMPortOnItsDeviceAndKeepsItsBufferBounded) {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // openpty gives a terminal pair: the node reads the slave side by its name, the test writes on
    // the master side.
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // The terminal is registered as the device of COM port 5.
    ASSERT_TRUE(LinkSettings::setSerialDevice(5, QString::fromLocal8Bit(name)));
    Node node(kOwnGUID);
    node.settings().SetMasterMode(nmSerial);
    node.settings().SetSerialEnabled(true);
    node.settings().SetSerialMode(smCOMPort);
    node.settings().SetSerialPortNumber(5);
    node.master.InitialiseNetworkSockets(true);
    ASSERT_TRUE(node.master.SerialLink().IsConnected());

    ASSERT_EQ(::write(master, "!I01\r", 5), 5);
    // The bytes arrive whole in the buffer, since nothing here consumes them.
    ASSERT_TRUE(waitFor([&] { return node.master.SerialDataBuffer == "!I01\r"; }));
    // Nothing consumes the buffer here: past its limit it is dropped, and the link goes on.
    // Small pieces, each taken in before the next, so that the terminal never fills up.
    const QByteArray chunk(1024, 'x');
    // The entry names the link and its port, as the tree's entries name their peers.
    const QString entry = QStringLiteral("DISCARD:[F:Serial COM5]:");
    // Writes 1 KB pieces, each waited for before the next, until the discard entry appears or 70
    // pieces have been sent.
    for (int i = 0; i < 70 && !node.master.CommLogText().contains(entry); ++i) {
        const auto before = node.master.SerialDataBuffer.size();
        ASSERT_EQ(::write(master, chunk.data(), chunk.size()), chunk.size());
        ASSERT_TRUE(waitFor([&] {
            return node.master.SerialDataBuffer.size() != before ||
                   node.master.CommLogText().contains(entry);
        }));
    }
    // The entry gives the dropped length and shows the buffer's start, the bytes written first.
    EXPECT_TRUE(node.master.CommLogText().contains(
        QRegularExpression(QStringLiteral(R"(DISCARD:\[F:Serial COM5\]:\d+ characters: !I01)"))))
        << node.master.CommLogText().toStdString();
    // After the drop the buffer stays within the default line limit.
    EXPECT_LE(node.master.SerialDataBuffer.size(), LineFramer::kDefaultMaxLine);
    node.master.SerialLink().CloseLink();
    ::close(master);
    ::close(slave);
}

} // namespace
