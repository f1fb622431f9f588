#include "EventLoopWait.h"
#include "NetworkFixture.h"

#include <QTimer>

namespace {

// A node with a master and two slaves, all raw peers; a line goes in from one of them and the
// test sees where it comes out.
class Relay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(up.listen());
        node.followMaster(up.listeningPort(), true);
        ASSERT_TRUE(up.acceptNode());
        ASSERT_TRUE(waitFor([&] { return node.master.HasMaster(); }));
        for (RawPeer* peer : {&a, &b}) {
            ASSERT_TRUE(peer->connectTo(node.port()));
            peer->greet("TavrinNet3", peer == &a ? "{A}" : "{B}");
            ASSERT_TRUE(settle(*peer));
        }
        ASSERT_TRUE(settle(up));
    }

    RawPeer& peer(char name) { return name == 'M' ? up : name == 'A' ? a : b; }

    // Sends the line from the source, then a marker that is always relayed; the receivers are
    // those that got the line before the marker.
    QString receiversOf(const QString& line, char source) {
        for (RawPeer* p : {&up, &a, &b})
            p->lines().clear();
        peer(source).send(line);
        peer(source).send("ZZMARK");
        QString receivers;
        for (char name : {'M', 'A', 'B'}) {
            if (name == source)
                continue;
            EXPECT_TRUE(peer(name).waitForLine("ZZMARK")) << name;
            if (peer(name).lines().contains(line))
                receivers += name;
        }
        // Nothing ever goes back to the source.
        EXPECT_TRUE(settle(peer(source)));
        EXPECT_FALSE(peer(source).lines().contains(line));
        return receivers;
    }

    Node node{"{MID}"};
    RawPeer up;
    RawPeer a;
    RawPeer b;
};

struct RelayCase {
    const char* name;
    QString line;
    char source;
    QString receivers;
};

void PrintTo(const RelayCase& c, std::ostream* out) {
    *out << c.name;
}

class RelayMatrix : public Relay, public testing::WithParamInterface<RelayCase> {};

TEST_P(RelayMatrix, PassesLinesOnToTheOthersOnly) {
    EXPECT_EQ(receiversOf(GetParam().line, GetParam().source), GetParam().receivers);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RelayMatrix,
    testing::Values(
        RelayCase{"LogGoFromMaster", "LOG GO", 'M', "AB"},
        RelayCase{"LogGoFromSlave", "LOG GO 2026-12-12T10:00:00", 'A', "MB"},
        RelayCase{"LogCueFromMaster", "log cue 2026-12-12T10:00:00", 'M', "AB"},
        RelayCase{"LogPlayedNotRelayed", "LOG PLAYED 2026-12-12T10:00:00", 'A', ""},
        RelayCase{"LogPlayCompleteNotRelayed", "LOG PLAYCOMPLETE 2026-12-12T10:00:00", 'A', ""},
        // A slave's break change goes up to this computer's master, not across to the other slave.
        RelayCase{"LogEditedGoesUpOnly", "LOG EDITED", 'B', "M"},
        RelayCase{"CartGroupPlay", "CG PLAY 12", 'M', "AB"},
        RelayCase{"CartGroupLongForm", "CARTGROUP CUE 3", 'M', "AB"},
        RelayCase{"CartGroupDumpedNotRelayed", "CG DUMPED ALL", 'A', ""},
        RelayCase{"CartGroupRangeEdited", "CGR EDITED", 'A', "MB"},
        RelayCase{"CartPlay", "CART PLAY 5", 'M', "AB"},
        RelayCase{"Display", "DIS CG RG,40", 'A', "MB"},
        RelayCase{"OlderSet", "AD_PLAY", 'M', "AB"}, RelayCase{"UnknownWord", "XYZ 1,2", 'M', "AB"},
        RelayCase{"Query", "GET TIME", 'M', ""}, RelayCase{"Request", "REQUEST TIME", 'A', ""},
        RelayCase{"Report", "SET TIME 2026-12-12T10:00:00", 'A', ""},
        RelayCase{"Configuration", "CFG SYS NM,7", 'M', ""},
        RelayCase{"SystemWord", "SYS X", 'M', ""}, RelayCase{"Ping", "?", 'A', ""},
        RelayCase{"CurrentItemsGoDown", "SET LOG CURRENTITEMS,A,B", 'M', "AB"}),
    [](const testing::TestParamInfo<RelayCase>& info) { return info.param.name; });

TEST_F(Relay, CurrentItemsFromASlaveAreRefused) {
    EXPECT_EQ(receiversOf("SET LOG CURRENTITEMS,A,B", 'A'), "");
    EXPECT_TRUE(a.lines().contains("+FAIL SET LOG CURRENTITEMS,A,B"));
}

TEST_F(Relay, ConfigurationFromASlaveIsRefused) {
    EXPECT_EQ(receiversOf("CFG SYS NM,0", 'B'), "");
    EXPECT_TRUE(b.lines().contains("+FAIL CFG SYS NM,0"));
    EXPECT_TRUE(node.master.CommLogText().contains("configuration from a slave"));
}

TEST_F(Relay, AnUnknownLineIsNotAFailure) {
    receiversOf("XYZ 1,2", 'M');
    EXPECT_TRUE(up.linesStartingWith("+FAIL").isEmpty());
}

} // namespace

namespace {

// A slave on a plain socket that takes what it is sent at a pace of its own: each tick, at most
// so much, none while it sleeps.
class PacedSlave {
public:
    PacedSlave(quint16 port, qint64 bytesPerTick) : m_bytesPerTick(bytesPerTick) {
        // Small buffers of its own, so that what it has not taken waits in the master's queue
        // rather than in the system.
        m_socket.setReadBufferSize(64 * 1024);
        m_socket.bind(QHostAddress::LocalHost);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        if (bytesPerTick > 0) {
            QObject::connect(&m_tick, &QTimer::timeout, [this] { take(); });
            m_tick.start(10);
        }
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    quint16 localPort() const { return m_socket.localPort(); }
    // The lines of the burst that came, all of them in order so far.
    int burstLines() const { return m_burstLines; }
    bool inOrder() const { return m_inOrder; }

private:
    void take() {
        const QByteArray bytes = m_socket.read(m_bytesPerTick);
        for (const auto& piece : m_framer.append(QString::fromLatin1(bytes))) {
            if (!piece.text.startsWith(QLatin1String("ZZBURST ")))
                continue;
            m_inOrder = m_inOrder && piece.text.section(' ', 1, 1).toInt() == m_burstLines;
            ++m_burstLines;
        }
    }

    QTcpSocket m_socket;
    QTimer m_tick;
    LineFramer m_framer;
    qint64 m_bytesPerTick;
    int m_burstLines = 0;
    bool m_inOrder = true;
};

// A burst of lines through a master: the slave that reads at its own pace gets every line and is
// never dropped; the one that reads nothing is dropped once, with its entry in the log.
TEST(RelayUnderLoad, ASlowSlaveIsKeptThroughABurstAndOneThatReadsNothingIsDroppedOnce) {
    constexpr qint64 kStallMs = 300;
    constexpr int kLines = 200000; // about 9 MB
    Node node{"{BURST-MASTER}"};
    node.master.RemoteLink().SetStallMs(kStallMs);
    node.acceptSlaves();
    QStringList droppedEntries;
    QList<std::int32_t> dropped;
    QObject::connect(&node.master.RemoteLink(), &uComm3::QueueFull, [&](std::int32_t reference) {
        // The master has written its entry by now; the box keeps only the latest.
        const QString box = node.master.CommLogText();
        droppedEntries.append(box.mid(box.lastIndexOf(QStringLiteral("Dropped:"))));
        dropped.append(reference);
    });
    RawPeer from;
    ASSERT_TRUE(from.connectTo(node.port()));
    PacedSlave slow(node.port(), 32 * 1024); // about 3 MB/s, less than the master relays
    ASSERT_TRUE(RunEventLoopUntil([&] { return slow.connected(); }, 10000));
    PacedSlave silent(node.port(), 0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return silent.connected(); }, 10000));
    ASSERT_TRUE(settle(from));
    ASSERT_EQ(node.master.RemoteLink().ConnectionCount(), 3);

    QByteArray burst;
    burst.reserve(kLines * 48);
    for (int i = 0; i < kLines; ++i)
        burst += "ZZBURST " + QByteArray::number(i) + " the same text for every slave\r\n";
    from.sendRaw(burst);

    ASSERT_TRUE(RunEventLoopUntil([&] { return slow.burstLines() == kLines; }, 120000))
        << slow.burstLines() << " of " << kLines;
    EXPECT_TRUE(slow.inOrder());
    // The silent one, the third to connect, is gone; the sender and the slow one stay.
    ASSERT_EQ(dropped, QList<std::int32_t>{5});
    // The entry names the link and the peer's address.
    EXPECT_TRUE(droppedEntries[0].startsWith(
        QStringLiteral("Dropped:[F:Slave 127.0.0.1:%1]: ").arg(silent.localPort())))
        << droppedEntries[0].toStdString();
    EXPECT_EQ(node.master.RemoteLink().ConnectionCount(), 2);
    EXPECT_TRUE(slow.connected());
    EXPECT_TRUE(from.isConnected());
}

} // namespace
