/*
 * Exercises a split window's TCP command server from end to end. Real sockets come from
 * RemoteClient on a loopback address picked per test, a Runner stands in for the macro runner, and
 * the fixture emits the fake players' events. Most replies are read through RemoteClient::until,
 * which sends GET TIME and collects what came before its answer, so an empty list means the
 * command itself sent nothing. The tests cover when the server listens and whom it takes, line
 * framing and limits, the answers to GET, REQUEST, LOG, DIS and CG commands, per-client
 * subscriptions, and how a macro that waits holds its connection's later lines.
 * SplitServerCartGroups swaps in the real engine on silent output, so group commands really play.
 */
#include "AudioTestFiles.h"
#include "Clock.h"
#include "HeldCartStore.h"
#include "PlayerCodes.h"
#include "RemoteClient.h"
#include "SplitWindowFixture.h"
#include "cNetworkControl.h"
#include "cPlayers.h"
#include "cSplitCommandServer.h"

#include "IGeneralUtility.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

namespace {

// Records each macro as "source macro". It either answers at once with answer or, when waits is
// set, queues the callback until endOne, as a macro that is still running would.
class Runner : public IRemoteMacroRunner {
public:
    // Result given to done for macros that do not wait; false makes the server reply +Failed with
    // the line.
    bool answer = true;
    // The macros wait (as a WAIT does) until the test ends them.
    bool waits = false;
    QStringList ran;
    void RunRemoteMacro(const QString& source, const QString& macro, QObject* owner, quint64,
                        std::function<void(bool)> done) override {
        ran.append(source + " " + macro);
        if (waits)
            m_waiting.append({owner, std::move(done)});
        else
            done(answer);
    }
    // The macro that waits longest ends, unless its owner has gone.
    void endOne(bool succeeded = true) {
        // Ending a macro when none is queued fails the test and returns at once.
        ASSERT_FALSE(m_waiting.isEmpty());
        // Oldest first. The QPointer becomes null once the owner object is destroyed, so a macro
        // whose connection has gone is dropped without calling done.
        const auto [owner, done] = m_waiting.takeFirst();
        if (owner)
            done(succeeded);
    }

private:
    // Each entry is a waiting macro's owner and the callback that reports its result.
    QList<QPair<QPointer<QObject>, std::function<void(bool)>>> m_waiting;
};

class SplitServerTest : public SplitWindowFixture {
protected:
    void SetUp() override {
        SplitWindowFixture::SetUp();
        store.carts.insert("1030", {"Thirty", 30});
        // Each test listens on a loopback address of its own, so tests can run side by side.
        const quint32 random = QRandomGenerator::global()->bounded(1u << 23);
        // Adds 1 plus a value below 2^23 to the IPv4 loopback address taken as a number. The
        // result stays inside the loopback range, and each test gets a different address for the
        // same fixed port.
        address = QHostAddress(QHostAddress::LocalHost).toIPv4Address() + 1 + random;
    }
    void startServer(bool allowTCPControl = true) {
        // Setup reads the allow flag and the listen address, so both must be set before it runs.
        splits.Settings().NetworkControl().SetAllowTCPControl(allowTCPControl);
        server().SetListenAddress(QHostAddress(address));
        server().Setup();
    }
    cSplitCommandServer& server(int n = 1) { return window(n).CommandServer(); }
    // Uses EXPECT rather than ASSERT so the helper can return the client. Reading the greeting
    // also clears it from the client's buffer before the test reads replies.
    std::unique_ptr<RemoteClient> connectClient() {
        auto client = std::make_unique<RemoteClient>();
        EXPECT_TRUE(client->connectTo(QHostAddress(address), 6951));
        EXPECT_TRUE(client->next().startsWith("+Connected AppName=\"")) << "greeting";
        return client;
    }
    // Emitted on the fake players' signal just as the engine would report it, so the server reacts
    // as it would to a real event.
    void playerEvent(int player, int event, float value = 0) {
        emit players.PlayerEvent(player, event, QString(), value, 0, QString(), QString());
    }
    // A remote sends a macro's WAIT and a request, and goes while the WAIT runs (leave); another
    // connects meanwhile. What the second hears after the WAIT, up to the answer of its own
    // question.
    QStringList heardByTheNextRemote(const std::function<void(RemoteClient& first)>& leave) {
        auto first = connectClient();
        Runner runner;
        runner.waits = true;
        window(1).SetRemoteMacroRunner(&runner);
        // WAIT becomes a macro that waits, so REQUEST DIS 1 is held behind it on the first
        // connection.
        first->send("WAIT 1\rREQUEST DIS 1\r");
        // Returns a marker list instead of failing, so the caller's comparison shows that the WAIT
        // never reached the runner.
        if (!QTest::qWaitFor([&] { return !runner.ran.isEmpty(); }))
            return {"<no macro>"};
        leave(*first);
        auto second = connectClient();
        // Ending the WAIT lets the server carry out the held request for a connection that has
        // gone. None of it may reach the second connection.
        runner.endOne();
        // Would reach any connection subscribed to display information. The second never asked, so
        // it must hear nothing but its own GET TIME answer.
        window(1).SendCurrentDisplayInformation(0, false);
        return second->until();
    }

    // Host-order IPv4 address; 0 until SetUp picks one.
    quint32 address = 0;
};

TEST_F(SplitServerTest, ListensOnlyWhenTCPControlIsAllowed) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    // With TCP control off, Setup does not listen; the second call shows the same server starts
    // once the flag is on.
    startServer(false);
    EXPECT_FALSE(server().Listening());
    startServer(true);
    EXPECT_TRUE(server().Listening());
    EXPECT_EQ(server().ListeningPort(), 6951);
}

// Held as the program starts, the window's server does not listen when its settings are taken
// up: it opens with the window's links, once the start-up's work is done.
TEST_F(SplitServerTest, HeldAsTheProgramStartsItListensOnceTheLinksOpen) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    splits.Settings().NetworkControl().SetAllowTCPControl(true);
    server().SetListenAddress(QHostAddress(address));
    // Held links defer the server: taking up the settings leaves it closed until OpenLinks.
    window(1).HoldLinks();
    window(1).UpdateSettings();
    EXPECT_FALSE(server().Listening());
    window(1).OpenLinks();
    EXPECT_TRUE(server().Listening());
    // The greeting check inside connectClient shows the opened server serves clients, not only
    // listens.
    auto client = connectClient();
}

TEST_F(SplitServerTest, OnlyTheAllowedPeersAreTaken) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    // Neither entry covers the loopback address this test uses. The system accepts the connection
    // and the server then closes it.
    splits.Settings().NetworkControl().SetAllowedPeers("10.1.2.3 192.168.0.0/16");
    startServer();
    RemoteClient stranger;
    ASSERT_TRUE(stranger.connectTo(QHostAddress(address), 6951));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stranger.socket.state() == QAbstractSocket::UnconnectedState; }, 10000));
    EXPECT_EQ(stranger.socket.readAll(), "") << "no greeting, nothing served";

    // The settings change and the server is set up again: the same peer is taken now.
    splits.Settings().NetworkControl().SetAllowedPeers("127.0.0.0/8");
    // Setup rereads the allowed peers, so a changed list applies without restarting the window.
    server().Setup();
    auto friendly = connectClient();
    // Only GET TIME's answer came, so the peer is served and sent nothing unasked.
    EXPECT_EQ(friendly->until(), QStringList{});
}

// As on the other links: a line over 64 KiB is dropped whole however it arrives, and a refused
// line is echoed only in part.
TEST_F(SplitServerTest, AnOverLongLineIsDroppedWholeAndARefusedLineEchoedInPart) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto client = connectClient();
    // A megabyte with no line end runs far past the 64 KiB cap. Everything up to the next line end
    // is dropped, the AAAA that ends it included.
    client->send(QByteArray(1 << 20, 'A'));
    client->send("AAAA\rXYZ " + QByteArray(5000, 'B') + "\r");
    const QStringList replies = client->until();
    ASSERT_EQ(replies.size(), 1) << replies.join('|').left(300).toStdString();
    EXPECT_TRUE(replies[0].startsWith("+Failed XYZ BBB")) << "the line after it goes on";
    // The 5000 B's come back cut, so the whole reply stays within 300 characters.
    EXPECT_LE(replies[0].size(), 300);
}

TEST_F(SplitServerTest, SettingUpAgainKeepsTheClientsThatWaitToBeTaken) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    // Connected as far as the system goes, while the program is still busy starting.
    RemoteClient waiting;
    waiting.socket.connectToHost(QHostAddress(address), 6951);
    ASSERT_TRUE(waiting.socket.waitForConnected(10000));
    // Setting up again while a connected client waits to be taken must keep it. The client is
    // still greeted and stays connected.
    server().Setup();
    EXPECT_TRUE(waiting.next().startsWith("+Connected AppName=\"")) << "greeting";
    EXPECT_EQ(waiting.socket.state(), QAbstractSocket::ConnectedState);

    splits.Settings().NetworkControl().SetAllowTCPControl(false);
    // Switching the flag off and setting up again stops the listening.
    server().Setup();
    EXPECT_FALSE(server().Listening());
}

TEST_F(SplitServerTest, LinesAreFramedAndRouted) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto client = connectClient();

    // Pieces, line ends and backspaces.
    client->send("GET TI");
    client->send("ME\r");
    EXPECT_EQ(client->next(), "SET TIME 2010-11-15T09:00:00");
    client->send("get time\r\n");
    EXPECT_EQ(client->next(), "SET TIME 2010-11-15T09:00:00") << "words compared in capitals";
    // The backspace removes the X before it, giving GET TIME.
    client->send("GET TX\bIME\n");
    EXPECT_EQ(client->next(), "SET TIME 2010-11-15T09:00:00");

    // Lines the server handles itself fail with +FAIL and the line. A line passed on as a macro
    // fails with +Failed when no runner is set, and so does an empty line. A client's own
    // +CONNECTED is taken silently.
    const struct {
        const char* line;
        QStringList replies;
    } cases[] = {
        {"+CONNECTED AppName=\"Remote\"", {}},
        {"GET LOG MODE", {"+FAIL GET LOG MODE"}},
        {"GET", {"+FAIL GET"}},
        {"REQUEST LOGITEMS,5", {"+FAIL REQUEST LOGITEMS,5"}},
        {"CARTGROUP PLAY 1", {"+Failed CARTGROUP PLAY 1"}}, // no macro runner: refused
        {"", {"+Failed "}},
    };
    for (const auto& c : cases) {
        client->send(QByteArray(c.line) + "\r");
        EXPECT_EQ(client->until(), c.replies) << c.line;
    }

    Runner runner;
    window(1).SetRemoteMacroRunner(&runner);
    client->send("CARTGROUP PLAY 1\r");
    EXPECT_EQ(client->next(), "+Success");
    runner.answer = false;
    client->send("PLAYER 1 PLAY\r");
    EXPECT_EQ(client->next(), "+Failed PLAYER 1 PLAY");
    // Both lines went to the runner with the source [Remote]; the second failed only because
    // answer was false.
    EXPECT_EQ(runner.ran, QStringList({"[Remote] CARTGROUP PLAY 1", "[Remote] PLAYER 1 PLAY"}));
}

// The second hears none of the answers meant for the first and takes on none of its requests.
TEST_F(SplitServerTest, ARemoteThatLeavesDuringAWaitLeavesNothingToTheNext) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    EXPECT_EQ(heardByTheNextRemote([](RemoteClient& first) {
                  first.socket.disconnectFromHost();
                  // The wait runs on while the close comes in.
                  QTest::qWait(200);
              }),
              QStringList());
}

// The same when the first is dropped during the WAIT, as it took none of what was sent to it,
// and the second is given its number.
TEST_F(SplitServerTest, ARemoteDroppedDuringAWaitLeavesNothingToTheNext) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    EXPECT_EQ(heardByTheNextRemote([this](RemoteClient& first) {
                  first.socket.setReadBufferSize(1);
                  server().SendMessageToRemote(QString(8 * 1024 * 1024, 'x'), 3);
                  ASSERT_TRUE(QTest::qWaitFor([&] {
                      Clock::advance(1000);
                      return server().RemoteStatusText() == "No Remote";
                  }));
              }),
              QStringList());
}

// A macro that waits holds its connection's later lines, which are answered in order once it has
// ended, up to the next macro that waits; other remotes are answered meanwhile.
TEST_F(SplitServerTest, AMacroThatWaitsHoldsTheLinesAfterItAndTheyAreAnsweredInOrder) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto first = connectClient();
    auto other = connectClient();
    Runner runner;
    runner.waits = true;
    window(1).SetRemoteMacroRunner(&runner);
    // Four lines in one write: WAIT becomes a macro that waits, and the three after it are held in
    // order.
    first->send("WAIT 1\rGET TIME\rREM one\rGET TIME\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.ran.isEmpty(); }));
    EXPECT_EQ(other->until(), QStringList{}) << "the other is answered meanwhile";
    // Nothing at all has been sent to the first connection, not even the GET TIME answer that came
    // after the WAIT.
    EXPECT_EQ(first->socket.bytesAvailable(), 0) << "nothing of the first's before its WAIT ends";

    runner.endOne();
    EXPECT_EQ(first->next(), "+Success");
    EXPECT_EQ(first->next(), "SET TIME 2010-11-15T09:00:00");
    // REM one goes to the runner only after the GET TIME before it is answered. Since waits is
    // still set, it holds the last GET TIME in turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.ran.size() == 2; }));
    EXPECT_EQ(runner.ran[1], "[Remote] REM one");
    runner.endOne(false);
    EXPECT_EQ(first->next(), "+Failed REM one");
    EXPECT_EQ(first->next(), "SET TIME 2010-11-15T09:00:00");
    // Later macros answer at once, so until's own GET TIME is answered straight away.
    runner.waits = false;
    EXPECT_EQ(first->until(), QStringList{}) << "its link reads on";
}

TEST_F(SplitServerTest, PlayerStatusLines) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto client = connectClient();
    FakeEngine::FakePlayer& log = players.player(split(1).LogPlayer());

    // With nothing playing, player 1 reports code 18, zero times and 100% volume, in two lines.
    client->send("GET PLAYER STATUS,1\r");
    EXPECT_EQ(client->until(),
              QStringList({"SET PLAYER STATUS,1,18,",
                           "SET PLAYER POSITIONVOLUME,1,18,00:00:00.00,00:00:00.00,100%"}));

    // Changing the fake player's fields shows in both lines: the caption comes from the current
    // item, then the position, the second time value and the volume as a percentage.
    log.status = PlayerCodes::kStatusPlaying;
    log.currentItem = std::make_shared<FakeEngine::HDItem>("1030", "Thirty", 30.0f);
    log.position = 12.5f;
    log.timeValue2 = 17.5f;
    log.volume = 80;
    client->send("GET PLAYER STATUS,1\r");
    EXPECT_EQ(client->until(),
              QStringList({"SET PLAYER STATUS,1,5,Caption=Thirty,",
                           "SET PLAYER POSITIONVOLUME,1,5,00:00:12.50,00:00:17.50,80%"}));

    // Without a number, each of the three players gets its two lines, in player order.
    client->send("GET PLAYER STATUS\r");
    const QStringList all = client->until();
    ASSERT_EQ(all.size(), 6) << "status and position of the three players";
    EXPECT_TRUE(all[2].startsWith("SET PLAYER STATUS,2,18"));
    EXPECT_TRUE(all[4].startsWith("SET PLAYER STATUS,3,18"));
    // The split has three players, so player 4 is refused.
    client->send("GET PLAYER STATUS,4\r");
    EXPECT_EQ(client->until(), QStringList({"+FAIL GET PLAYER STATUS,4"}));
    client->send("GET NUMBERPLAYERS\r");
    EXPECT_EQ(client->until(), QStringList({"SET NUMBERPLAYERS 3"}));
}

TEST_F(SplitServerTest, CartGroupAndLogQueries) {
    loadSplits({{line("10:00:00", "A", "1030", "Bread, and butter", 30),
                 line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "Jam", 30)}});
    ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
    // The comma in the group name is sent as %2C, since commas separate the fields.
    splits.Settings().CartGroup(3)->SetGroupName("News, jingles");
    splits.Settings().SetCartGroupRangeName(2, "Sport");
    // Group 7 gets a 30 s cart, so it has lengths while having no name.
    split(1).GetCartGroupSplit(7)->SetHDReferences({"1030"});
    startServer();
    auto client = connectClient();

    const struct {
        const char* line;
        QStringList replies;
    } cases[] = {
        {"GET CG INS,3,999,x", {"SET CG INS,3|0|0|News%2C jingles"}},
        {"GET CARTGROUP INFOS,INUSE",
         {"SET CARTGROUP INFOS,3|0|0|News%2C jingles,7|30|30|"}}, // named, or with a length
        {"GET CG INS", {"+FAIL GET CG INS"}},
        {"GET LOG STATUS",
         {"SET LOG STATUS," + QFileInfo(split(1).CurrentLogFileName()).fileName() + ",Split 1"}},
        {"GET LOG ITEMCOLOURS",
         {QString("SET LOG ITEMCOLOURS,AdvertsColour=%1").arg(host.yellow->BackgroundColour())}},
        {"GET DIS CGR", {"SET DIS CGR,0"}},
    };
    // Group 3 is the only one asked for that is answered: 999 and x are left out, and INUSE lists
    // groups that are named or hold a cart.
    for (const auto& c : cases) {
        client->send(QByteArray(c.line) + "\r");
        EXPECT_EQ(client->until(), c.replies) << c.line;
    }
    client->send("GET CGR INS\r");
    const QStringList ranges = client->until();
    ASSERT_EQ(ranges.size(), 1);
    // A fixed count of commas shows every range is listed whether named or not; range 2 carries
    // its name.
    EXPECT_EQ(ranges[0].count(','), 20) << "every range, named or not";
    EXPECT_TRUE(ranges[0].contains(",2|Sport,"));
    EXPECT_FALSE(split(1).CurrentLogFileName().isEmpty());

    // 36000 s is 10:00:00, so the break holding the first two lines is cued.
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    client->send("GET LOG CURRENTITEMS\r");
    const QStringList items = client->until();
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(items[0].startsWith("SET LOG CURRENTITEMS,"));
    // mid(21) skips "SET LOG CURRENTITEMS," (21 characters). Each item is then one comma-separated
    // field, encoded so that its own commas do not split it.
    const QStringList fields = items[0].mid(21).split(',');
    // The current break's two items plus the 11:00 break's one give three fields.
    ASSERT_EQ(fields.size(), 3) << "whole breaks from the current one; a comma in a title stays "
                                   "inside its field";
    LogItemPtr second = ILogItem::Create();
    ASSERT_TRUE(second->Deserialise(IGeneralUtility::DecodeField(fields[1])));
    EXPECT_EQ(second->Title(), "Thirty") << "the cart's title stands in for an empty one";
    // The cart's title fills in only in what is sent; the item in the loaded break still has its
    // empty title.
    EXPECT_EQ(split(1).GetBreak(1, 0, true)->Item(2)->Title(), "")
        << "the loaded break keeps its own";
    // A GET answers once and leaves the connection's log-item count at 0.
    EXPECT_EQ(server().RemoteConnections()[3].MaxLogItems, 0) << "a one-off push";
}

TEST_F(SplitServerTest, SubscriptionsPushToTheirClientsOnly) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)}});
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    startServer();
    auto every = connectClient();
    auto fiveSeconds = connectClient();
    // -1 asks for every time report, 5 for at most one push every 5 seconds.
    every->send("REQUEST PLAYERPOSITIONS -1\r");
    fiveSeconds->send("REQUEST PLAYERPOSITIONS 5\r");
    EXPECT_EQ(every->until(), QStringList());
    EXPECT_EQ(fiveSeconds->until(), QStringList());

    const int log = split(1).LogPlayer();
    players.player(log).status = PlayerCodes::kStatusPlaying;
    players.player(log).position = 2;
    // At 2 s only the every-report client gets a push; at 5 s both do.
    playerEvent(log, PlayerCodes::kEventTimeReport, 2);
    EXPECT_EQ(every->until().size(), 1);
    EXPECT_EQ(fiveSeconds->until(), QStringList()) << "2 s after the last push: not yet";
    players.player(log).position = 5;
    playerEvent(log, PlayerCodes::kEventTimeReport, 5);
    EXPECT_EQ(every->until().size(), 1);
    EXPECT_EQ(fiveSeconds->until().size(), 1);
    // Player 99 and the player two past the primary cart-group player push nothing to either
    // client.
    playerEvent(99, PlayerCodes::kEventTimeReport, 50);
    playerEvent(split(1).CartGroupPrimaryPlayer() + 2, PlayerCodes::kEventPlaying);
    EXPECT_EQ(every->until(), QStringList()) << "players of other splits";

    // Status events go to those that asked for player events; volumes only when asked.
    every->send("REQUEST PLAYEREVENTS 0\r");
    // 0 is refused for player events.
    EXPECT_EQ(every->until(), QStringList({"+FAIL REQUEST PLAYEREVENTS 0"}));
    playerEvent(log, PlayerCodes::kEventPlaying);
    EXPECT_EQ(every->until(), QStringList());
    EXPECT_EQ(fiveSeconds->until().size(), 2);
    playerEvent(log, PlayerCodes::kEventVolumeChanged);
    EXPECT_EQ(fiveSeconds->until(), QStringList());
    // Volume changes reach this client only after it asks for them.
    fiveSeconds->send("REQUEST PLAYERVOLUMES START\r");
    EXPECT_EQ(fiveSeconds->until(), QStringList());
    playerEvent(log, PlayerCodes::kEventVolumeChanged);
    EXPECT_EQ(fiveSeconds->until().size(), 1);

    // Log items: the larger request decides the list; a smaller one sends nothing at once.
    every->send("REQUEST LOGITEMS 10\r");
    // Asking for 10 log items sends the list at once; asking for fewer afterwards sends nothing
    // until the list changes.
    EXPECT_EQ(every->until().size(), 1);
    every->send("REQUEST LOGITEMS 5\r");
    EXPECT_EQ(every->until(), QStringList());
    emit split(1).CurrentBreakChanged();
    EXPECT_EQ(every->until().size(), 1);
    EXPECT_EQ(fiveSeconds->until(), QStringList()) << "did not ask for log items";
    // While the split is switching its break, a break change pushes nothing.
    split(1).SetSetBreakInProgress(true);
    emit split(1).CurrentBreakChanged();
    EXPECT_EQ(every->until(), QStringList()) << "nothing while the split switches its break";
    split(1).SetSetBreakInProgress(false);

    // The cart-group range.
    fiveSeconds->send("REQUEST DIS START\r");
    // Subscribing answers at once with the current range, and a later send reaches only the
    // subscriber.
    EXPECT_EQ(fiveSeconds->until(), QStringList({"SET DIS CGR,0"}));
    window(1).SendCurrentDisplayInformation(0, false);
    EXPECT_EQ(fiveSeconds->until(), QStringList({"SET DIS CGR,0"}));
    EXPECT_EQ(every->until(), QStringList());
}

TEST_F(SplitServerTest, DisplayRangeCommand) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto client = connectClient();
    const struct {
        const char* line;
        QStringList replies;
        int base;
    } cases[] = {
        {"DIS CG RG,40", {}, 40},
        {"DISPLAY CARTGROUP RANGE,0", {}, 0},
        {"DIS CGR RG,400", {}, 0}, // carried out; the main window keeps its range
        {"DIS CG RG,390", {}, 0},
        {"DIS CG RG,401", {"+FAIL DIS CG RG,401"}, 0},
        {"DIS CG RG", {"+FAIL DIS CG RG"}, 0},
        // Numbers that fit no whole number are refused, not converted.
        {"DIS CG RG,2147483648", {"+FAIL DIS CG RG,2147483648"}, 0},
        {"DIS CG RG,-2147483649", {"+FAIL DIS CG RG,-2147483649"}, 0},
        {"DIS CG RG,1e300", {"+FAIL DIS CG RG,1e300"}, 0},
    };
    // host.rangeBase records what the main window was told, so each case checks both the reply and
    // the range that results.
    for (const auto& c : cases) {
        client->send(QByteArray(c.line) + "\r");
        EXPECT_EQ(client->until(), c.replies) << c.line;
        EXPECT_EQ(host.rangeBase, c.base) << c.line;
    }
}

TEST_F(SplitServerTest, NumbersThatFitNoWholeNumberRefuseTheCommand) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    auto client = connectClient();
    // Each number overflows an int or is in exponent form, and the whole command is refused
    // instead of being cut. 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits.
    for (const char* line : {"REQUEST LOGITEMS 1e10", "REQUEST PLAYERPOSITIONS -1e300",
                             "CG PLAY 4294967297", "GET PLAYER STATUS,9e99"}) {
        client->send(QByteArray(line) + "\r");
        EXPECT_EQ(client->until(), QStringList{"+FAIL " + QString(line)}) << line;
    }
}

// The same server over the real engine on the silent output with generated carts, so that its
// cart-group commands really play on the split's players.
class SplitServerCartGroups : public SplitServerTest {
protected:
    void SetUp() override {
        SplitServerTest::SetUp();
        // Silent output is chosen before the engine is made, so no sound device is opened.
        AudioTestFiles::UseSilentOutput();
        // Two generated carts of 1.5 s and 2.5 s give the groups known lengths.
        ASSERT_TRUE(carts.AddCart("2001", 1.5, "Jingle", 0.0, 0.0, 8000, 1));
        ASSERT_TRUE(carts.AddCart("2002", 2.5, "Sting", 0.0, 0.0, 8000, 1));
        engine = std::make_unique<cPlayers>(12, cAudioEngine::OutputMode::Silent);
        // The splits play through this engine and read carts from the temporary store.
        splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
    }
    void TearDown() override {
        // The engine is closed before the fixture and the store it reads from are torn down.
        engine->Close();
        SplitServerTest::TearDown();
    }
    IPlayer& slotPlayer(int n, int slot) {
        // Slot 1 is the split's primary cart-group player, and later slots follow it in the
        // engine's numbering.
        return *engine->Player(split(n).CartGroupPrimaryPlayer() + slot - 1);
    }

    TemporaryCartStore carts;
    std::unique_ptr<cPlayers> engine;
};

TEST_F(SplitServerCartGroups, GroupCommandsActOnEverySplitAndGoNoFurther) {
    loadSplits({{line("10:00:00", "A", "2001", "", 2)}, {line("10:00:00", "B", "2001", "", 2)}});
    ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
    for (int n = 1; n <= 2; ++n) {
        split(n).GetCartGroupSplit(7)->SetHDReferences({"2001"});
        split(n).GetCartGroupSplit(8)->SetHDReferences({"2002"});
    }
    startServer();
    auto client = connectClient();

    // One CG PLAY starts group 7 in slot 1 of both splits, each player tagged with its group.
    client->send("CG PLAY 7\r");
    EXPECT_EQ(client->until(), QStringList());
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(slotPlayer(n, 1).Status(), PlayerCodes::kStatusPlaying) << n;
        EXPECT_EQ(slotPlayer(n, 1).Tag(), "GRP:7") << n;
    }
    client->send("CARTGROUP CUE 8\r"); // a long first word: passed on as a macro, not a group
    EXPECT_EQ(client->until(), QStringList({"+Failed CARTGROUP CUE 8"}));
    client->send("CG CUE 8\r");
    EXPECT_EQ(client->until(), QStringList());
    // The cue lands on split 2's second slot while the first still holds group 7.
    EXPECT_EQ(slotPlayer(2, 2).Status(), PlayerCodes::kStatusCued);
    EXPECT_EQ(slotPlayer(2, 2).Tag(), "GRP:8");

    // Lengths of what each group plays next in this split.
    client->send("GET CG INS,7,8,9\r");
    // Each group's lengths come from the cart it plays next here; group 9 has none, so it gives
    // 0s.
    EXPECT_EQ(client->until(), QStringList({"SET CG INS,7|1.5|1.5|,8|2.5|2.5|,9|0|0|"}));

    const struct {
        const char* line;
        QStringList replies;
    } cases[] = {
        {"CG PLAY", {"+FAIL CG PLAY"}},
        {"CG PLAY 9", {"+FAIL CG PLAY 9"}}, // no carts anywhere
        {"CG PLAY 401", {"+FAIL CG PLAY 401"}},
        {"CG FLY 7", {"+FAIL CG FLY 7"}},
        {"CG DUMPALLCUED", {}},
        {"CG KILL 7", {}},
        {"CG DUMPALL", {}},
    };
    for (const auto& c : cases) {
        client->send(QByteArray(c.line) + "\r");
        EXPECT_EQ(client->until(), c.replies) << c.line;
    }
    // The dumps and the kill have emptied every slot of both splits.
    for (int n = 1; n <= 2; ++n) {
        for (int slot = 1; slot <= 2; ++slot)
            EXPECT_EQ(slotPlayer(n, slot).Status(), PlayerCodes::kStatusEmpty) << n << slot;
    }
    // Group commands from a remote are not sent down the network. Each dump and kill is reported
    // up as CG DUMPED, in order.
    EXPECT_TRUE(master.down.filter("CG ").isEmpty()) << master.down.join('|').toStdString();
    EXPECT_EQ(master.up.filter("CG DUMPED"),
              QStringList({"CG DUMPED ALLCUED", "CG DUMPED 7", "CG DUMPED ALL"}));
}

// Asked while the item store's first read is held before it has its text: the lengths come once
// the store answers, with the connection's later lines behind them in order, and a play that
// cannot happen is refused at once as it is after the read; another connection is answered
// meanwhile, and the main thread never waits for the read.
TEST_F(SplitServerCartGroups, QuestionsWhileTheStoreReadsAreAnsweredAsAfter) {
    loadSplits({{line("10:00:00", "A", "2001", "", 2)}, {line("10:00:00", "B", "2001", "", 2)}});
    ASSERT_TRUE(splits.Settings().ReadSettings(kProfile));
    for (int n = 1; n <= 2; ++n)
        split(n).GetCartGroupSplit(7)->SetHDReferences({"2001"});
    // LOG commands are allowed, so LOG GO fails only because it cannot happen.
    splits.Settings().NetworkControl().SetRespondLogPlayCommands(true);
    startServer();
    auto asker = connectClient();
    auto other = connectClient();
    auto player = connectClient();
    HeldCartStore held(carts.Store().AudioFolder());
    // From here the engine reads a store that holds its first read until Go.
    splits.SetEngine({engine.get(), &audioSettings, &held.Store()});

    // Commands that cannot happen are refused at once, even while the store is held.
    player->send("CG PLAY 9\rLOG GO 2010-11-15T10:30:00\r");
    EXPECT_EQ(player->until(),
              QStringList({"+FAIL CG PLAY 9", "+FAIL LOG GO 2010-11-15T10:30:00"}));
    asker->send("GET CG INS,7,9\r");
    // Another connection is answered while the asker's question waits for the store.
    EXPECT_EQ(other->until(), QStringList());
    EXPECT_TRUE(held.Holding()) << "a question waited for the store's first read";
    // Queued behind the waiting question, it must be answered after it.
    asker->send("GET TIME\r");

    held.Go();
    EXPECT_EQ(asker->next(), "SET CG INS,7|1.5|1.5|,9|0|0|");
    EXPECT_TRUE(asker->next().startsWith("SET TIME "));
    // Switched back to the ready store before the held one goes out of scope at the end of the
    // test.
    splits.SetEngine({engine.get(), &audioSettings, &carts.Store()});
}

TEST_F(SplitServerCartGroups, LogGoWithATimePlaysThatBreakOrNothing) {
    struct Case {
        const char* line;
        QStringList answer;
        float current; // the current break afterwards
        bool plays;
    };
    const QList<Case> cases = {
        {"LOG GO 2010-11-15T11:00:00", {}, 39600.0f, true},
        {"LOG PLAY 2010-11-15T10:00:00", {}, 36000.0f, true},
        // No break at that time: the break that was current is not played in its place.
        {"LOG GO 2010-11-15T10:30:00", {"+FAIL LOG GO 2010-11-15T10:30:00"}, 36000.0f, false},
    };
    loadSplits({{line("10:00:00", "A", "2001", "", 2), line("11:00:00", "A", "2001", "", 2)}});
    splits.Settings().NetworkControl().SetRespondLogPlayCommands(true);
    startServer();
    auto client = connectClient();
    for (const Case& c : cases) {
        splits.KillAllOutput(false, 0);
        // Each case starts with all output stopped and the 10:00 break (36000 s) cued.
        ASSERT_TRUE(splits.BreakCueSD({logDay(), 36000}, true, true, false, true, 0, false));
        client->send(QByteArray(c.line) + "\r");
        EXPECT_EQ(client->until(), c.answer) << c.line;
        // 39600 s is 11:00:00; a time with no break leaves the 10:00 break current and the log
        // still.
        EXPECT_EQ(splits.GetCurrentBreakDate().Seconds, c.current) << c.line;
        EXPECT_EQ(splits.LogRunning(), c.plays) << c.line;
    }
}

TEST_F(SplitServerTest, LogCommandsFollowTheirGates) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30), line("11:00:00", "A", "1030", "", 30)}});
    ASSERT_TRUE(split(1).BreakCueSD({logDay(), 36000}, true, true, false));
    startServer();
    auto client = connectClient();
    cNetworkControl& links = splits.Settings().NetworkControl();
    // With both gates off, play and other LOG commands are both refused.
    links.SetRespondLogPlayCommands(false);
    links.SetRespondLogOtherCommands(false);
    client->send("LOG GO\r");
    client->send("LOG PREVIOUS\r");
    EXPECT_EQ(client->until(), QStringList({"+FAIL LOG GO", "+FAIL LOG PREVIOUS"}));

    links.SetRespondLogOtherCommands(true);
    // With other commands allowed, a dump is still refused because 11:00 is not the current break.
    client->send("LOG DUMP 2010-11-15T11:00:00\r");
    EXPECT_EQ(client->until(), QStringList({"+FAIL LOG DUMP 2010-11-15T11:00:00"}))
        << "not the current break";
    // Cueing 11:00 makes it current, as the next check on 39600 s shows.
    client->send("LOG CUE 2010-11-15T11:00:00,0\r");
    EXPECT_EQ(client->until(), QStringList());
    EXPECT_EQ(splits.GetCurrentBreakDate().Seconds, 39600.0f);
    EXPECT_TRUE(master.down.isEmpty()) << "a remote's command is not sent on to the network";
}

TEST_F(SplitServerTest, RemoteStatusPanel) {
    loadSplits({{line("10:00:00", "A", "1030", "", 30)}});
    startServer();
    EXPECT_EQ(window(1).RemoteStatusText(), "No Remote");
    auto first = connectClient();
    // One remote is named in the panel, as in "... connected".
    EXPECT_TRUE(window(1).RemoteStatusText().endsWith(" connected"));
    {
        // Leaving this scope closes the second and third clients.
        auto second = connectClient();
        auto third = connectClient();
        EXPECT_EQ(window(1).RemoteStatusText(), "3 remotes");
        EXPECT_TRUE(server().RemoteListText().startsWith("The following remotes are connected:"));
    }
    QSignalSpy spy(&server(), &cSplitCommandServer::RemoteStatusChanged);
    // The panel goes back to one remote once both closes are handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window(1).RemoteStatusText().endsWith(" connected"); },
                                10000));
    // Resetting closes the last client, and the panel and the list both show that none remain.
    first.reset();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window(1).RemoteStatusText() == "No Remote"; }, 10000));
    EXPECT_EQ(server().RemoteListText(), "There are no Remotes currently connected");
}

} // namespace
