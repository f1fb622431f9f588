/*
 * Drives a split window's QVT link against a FakeQVTServer on a local socket, and checks the
 * link's state number, its status panel text and colour, what it sends to the server and what it
 * passes up to the master. Each test loads two splits, starts the server and points split 2's link
 * at it. The server and the link run on the test's thread, so every check waits with the event
 * loop running. Tests reach state 4, where the panel shows the link controlling, before they check
 * anything else.
 */
#include "FakeQVTServer.h"
#include "SplitWindowFixture.h"
#include "cSplitQVTLink.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

class QVTLinkTest : public SplitWindowFixture {
protected:
    void SetUp() override {
        SplitWindowFixture::SetUp();
        // Gives the loaded lines a cart with a known title and a length of 30 to resolve.
        store.carts.insert("1030", {"Thirty", 30});
    }
    // A fake QVT server on 6900 plus a free control port; split 2's link pointed at it.
    void startServer() {
        // Up to 50 random tries. bounded(24000u) yields 0 to 23999, so the control port is 1000 to
        // 24999 and the server listens at kBasePort plus that. A port already in use only leads to
        // another pick, and port() stays 0 until a start succeeds.
        for (int attempt = 0; attempt < 50 && !server.port(); ++attempt) {
            const int controlPort = 1000 + int(QRandomGenerator::global()->bounded(24000u));
            if (server.start(static_cast<quint16>(cSplitQVTLink::kBasePort + controlPort)))
                break;
        }
        // An ASSERT in a void helper returns only from the helper, so the callers' own waits on
        // the state still fail the test if nothing started.
        ASSERT_NE(server.port(), 0);
        split(2).SetQVTServerName("127.0.0.1");
        // The link is given the offset from kBasePort rather than the whole port. The offset is at
        // most 24999, so it fits the int16 it is cast to.
        split(2).SetQVTControlPort(
            static_cast<std::int16_t>(server.port() - cSplitQVTLink::kBasePort));
        // Connects only after the name and the control port are set, since the link uses both when
        // it opens.
        window(2).ConnectToQVT();
    }
    void loadTwoSplits() {
        loadSplits(
            {{line("10:00:00", "A", "1030", "", 30)}, {line("10:00:00", "B", "1030", "", 30)}});
    }
    // Polls the link's state for up to 10 s and returns false if the state never matched.
    bool waitForState(int state) {
        return QTest::qWaitFor([&] { return window(2).QVTLinkState() == state; }, 10000);
    }

    FakeQVTServer server;
};

TEST_F(QVTLinkTest, PanelFollowsConnectGrantAndLoss) {
    loadTwoSplits();
    EXPECT_EQ(window(1).QVTStatusText(), " QVT: Not configured");
    EXPECT_EQ(window(1).QVTStatusColour(), 0x8000000Fu);
    // With logging tied to control, gaining control must switch log-file generation on and losing
    // it must switch it off.
    splits.Settings().SetLogWhenController(true);

    startServer();
    ASSERT_TRUE(waitForState(4));
    EXPECT_EQ(window(2).QVTStatusText(), " QVT: Controlling 127.0.0.1");
    EXPECT_EQ(window(2).QVTStatusColour(), 65280u);
    EXPECT_TRUE(server.clientName().startsWith("TavNet."));
    EXPECT_TRUE(splits.Settings().GenerateLogFiles()) << "logging follows control";
    // Counted while controlling, so the check after the loss shows the logging caption was updated
    // again.
    const int captions = host.loggingCaptions;

    // Without a fresh grant, the link keeps asking after the server ends control. It settles in
    // state 3 instead of going back to 4.
    server.setGrantControl(false);
    server.endControl();
    ASSERT_TRUE(waitForState(3));
    EXPECT_EQ(window(2).QVTStatusText(), " QVT: Requesting 127.0.0.1");
    EXPECT_EQ(window(2).QVTStatusColour(), 65535u);
    EXPECT_FALSE(splits.Settings().GenerateLogFiles());
    EXPECT_GT(host.loggingCaptions, captions);

    window(2).Unload();
    // Checked at once, without a wait: Unload closes the link before it returns.
    EXPECT_EQ(window(2).QVTLinkState(), 0) << "unloading closes the link";
}

TEST_F(QVTLinkTest, AnswersGetInformationWithTheSplitsItems) {
    loadTwoSplits();
    startServer();
    ASSERT_TRUE(waitForState(4));

    LogItemPtr item = ILogItem::Create();
    item->SetTitle("Now, on air");
    item->SetCartReference("1030");
    ASSERT_TRUE(splits.SetCurrentQVTItems("CURRENTITEMS," + item->Serialise()));
    // While controlling, the new items must be the first thing the server hears, prefixed with SET
    // LOG.
    ASSERT_TRUE(server.waitFor([&] { return !server.lines().isEmpty(); }));
    EXPECT_EQ(server.lines().last(), "SET LOG CURRENTITEMS," + item->Serialise())
        << "a controlling link sends new items at once";

    // Taken first, so the wait below ends only on a line sent in answer to get_information.
    const qsizetype before = server.lines().size();
    server.send("get_information now");
    ASSERT_TRUE(server.waitFor([&] { return server.lines().size() > before; }));
    EXPECT_EQ(server.lines().last(), "SET LOG CURRENTITEMS," + item->Serialise());

    // Only the protocol's lines for the QVT servers go up; whatever else a server sends, the
    // older play-out dialect and words the protocol does not know included, stays here.
    for (const char* line : {"SYS Weather at six", "LOG GO", "CFG NM 0", "CARTGROUP PLAY 5",
                             "AD_PLAY", "CART_GROUP 5", "AD_DUMP", "CART_GROUP_DUMPALL", "KILL",
                             "DISPLAY_GROUP_RANGE 2", "SHOW Weather", "SYSTEMS x", "system Last"})
        server.send(line);
    // The lines arrive in order on one socket, so once the last one is in, every earlier one has
    // been handled. Only the SYS line and the lower-case system line reach master.up.
    ASSERT_TRUE(server.waitFor([&] { return master.up.contains("system Last"); }));
    EXPECT_EQ(master.up, QStringList({"SYS Weather at six", "system Last"}));
}

TEST_F(QVTLinkTest, ADroppingServerIsRetriedWithLongerWaits) {
    loadTwoSplits();
    startServer();
    ASSERT_TRUE(waitForState(4));
    cSplitQVTLink& link = window(2).QVTLink();
    // Counted after the first connection, so the final check counts only reconnections.
    const int connects = link.Connects();

    QList<int> waits;
    // Each pass waits until the link is controlling again, drops it, and records the delay the
    // link chose. The delay starts at 1000 ms and doubles with each drop.
    for (int drop = 0; drop < 3; ++drop) {
        ASSERT_TRUE(waitForState(4)) << drop;
        server.dropClients();
        // The delay is 0 while connected, so a positive value shows the drop was noticed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return link.ReconnectDelayMs() > 0; }, 10000)) << drop;
        waits.append(link.ReconnectDelayMs());
        EXPECT_EQ(window(2).QVTStatusText(), " QVT: Disconnected from 127.0.0.1");
        EXPECT_EQ(window(2).QVTStatusColour(), 255u);
    }
    EXPECT_EQ(waits, QList<int>({1000, 2000, 4000}));
    ASSERT_TRUE(waitForState(4)) << "connects again after the wait";
    // Three drops give exactly three new connects, so no single drop started a second attempt.
    EXPECT_EQ(link.Connects(), connects + 3) << "one attempt per drop";
}

} // namespace
