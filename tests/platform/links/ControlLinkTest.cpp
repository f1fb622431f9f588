/*
 * Exercises the control-link line format, the play-out control server and the QVT control client
 * over loopback TCP. Server tests share a fixture that listens on a free local port and answers
 * every status question with a fixed text. Fake play-out clients or raw sockets connect, introduce
 * themselves, ask for control and send lines, while QSignalSpy records what the server reports.
 * Each wait polls a condition through waitFor until it holds or times out, so the checks after it
 * see a settled state. Tests about stalled peers set Clock to manual, so the stall time passes
 * only when the test advances it.
 */
#include "Clock.h"
#include "ControlLinkProtocol.h"
#include "FakePlayoutClient.h"
#include "FakeQVTServer.h"
#include "LinkChannel.h"
#include "QtMessageCapture.h"
#include "uNetControlClient.h"
#include "uNetControlServer.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Delegates the polling to FakePlayoutClient::waitFor, with a default limit of 10000 ms; callers
// wrap it in ASSERT so a timeout stops the test rather than checking a state that never settled.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return FakePlayoutClient::waitFor(condition, timeoutMs);
}

TEST(ControlLinkProtocol, SteeringLinesRoundTripAndEverythingElseIsAProtocolLine) {
    const QString hello =
        ControlLinkProtocol::make(ControlLinkProtocol::kHello, {"Play-out, studio 1", "v7|main"});
    // Skipping the seven characters of "!HELLO ", this passes when no comma follows or the whole
    // line has exactly one, the separator between the fields; so the comma inside "Play-out,
    // studio 1" must not reach the line bare.
    EXPECT_FALSE(hello.mid(7).contains(',') && hello.count(',') != 1);
    const auto parsed = ControlLinkProtocol::parse(hello);
    EXPECT_EQ(parsed.word, "!HELLO");
    EXPECT_EQ(parsed.fields, QStringList({"Play-out, studio 1", "v7|main"}));
    // The word is matched without regard to case and given back upper-cased.
    EXPECT_EQ(ControlLinkProtocol::parse("!granted").word, "!GRANTED");
    // Plain commands, unknown words, an empty line, a bare reply and a known word with extra
    // letters all give an empty word, which marks a line to be passed on rather than steering the
    // link.
    for (const char* line : {"LOG GO", "!NOTAWORD x", "", "+OK", "!GRANTEDX"})
        EXPECT_TRUE(ControlLinkProtocol::parse(QString::fromLatin1(line)).word.isEmpty()) << line;
    const QString status = ControlLinkProtocol::make(ControlLinkProtocol::kStatus,
                                                     {"-Number Splits : 1\r\n-Split 1 - \r\n"});
    // A multi-line status text must be carried inside one line, yet parse gives back every CR LF
    // it held.
    EXPECT_FALSE(status.contains('\r'));
    EXPECT_EQ(ControlLinkProtocol::parse(status).fields.value(0),
              "-Number Splits : 1\r\n-Split 1 - \r\n");
}

class ControlServer : public testing::Test {
protected:
    void SetUp() override {
        server.SetListenAddress(QHostAddress::LocalHost);
        // Port 0 lets the system pick a free port, which is read back for the clients.
        ASSERT_TRUE(server.StartServer(0));
        EXPECT_EQ(server.State(), uNetControlServer::kListening);
        port = static_cast<quint16>(server.ListeningPort());
        // The answer is written through the pointer; a test may connect a further handler that
        // appends to it.
        QObject::connect(&server, &uNetControlServer::StatusRequest,
                         [](QString* text) { *text = "-Number Splits : 0\r\n"; });
    }

    uNetControlServer server;
    quint16 port = 0;
};

TEST_F(ControlServer, GrantsOneClientDeniesTheNextAndPassesOnlyTheControllersLines) {
    QSignalSpy granted(&server, &uNetControlServer::ControlGranted);
    QSignalSpy denied(&server, &uNetControlServer::ControlDenied);
    QSignalSpy messages(&server, &uNetControlServer::MessageReceived);
    QString grantedName;
    QObject::connect(
        &server, &uNetControlServer::ControlGranted,
        [&](const INetControlClientInfo* info) { grantedName = info ? info->ClientName : "-"; });

    FakePlayoutClient first;
    FakePlayoutClient second;
    ASSERT_TRUE(first.connectTo("127.0.0.1", port));
    ASSERT_TRUE(second.connectTo("127.0.0.1", port));
    // Nobody holds control yet, so this line must never reach MessageReceived; the single message
    // checked below proves it.
    second.send("LOG GO"); // no control yet: not passed on
    first.hello("Studio A", "On air");
    first.requestControl();
    ASSERT_TRUE(waitFor([&] { return first.granted(); }));
    EXPECT_EQ(grantedName, "Studio A");
    // State is a set of flags, so a listening server under control reports both bits.
    EXPECT_EQ(server.State(), uNetControlServer::kListening | uNetControlServer::kControlled);
    ASSERT_NE(server.ControllingClient(), nullptr);
    EXPECT_EQ(server.ControllingClient()->ClientDetail, "On air");
    // ClientText holds the peer's address and port.
    EXPECT_TRUE(server.ControllingClient()->ClientText.startsWith("127.0.0.1:"));

    second.hello("Studio B", "");
    second.requestControl();
    ASSERT_TRUE(waitFor([&] { return second.denials() == 1; }));
    EXPECT_EQ(denied.size(), 1);
    EXPECT_EQ(granted.size(), 1);

    // Only the controller's lines pass: of these two, just "LOG GO" may arrive.
    second.send("LOG DUMP");
    first.send("LOG GO");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0][0].toString(), "LOG GO");

    // The server's lines go to the controller alone, as the empty list of the second client shows.
    EXPECT_TRUE(server.SendMessage("LOG PLAYED 2026-12-12T10:00:00"));
    ASSERT_TRUE(waitFor([&] { return first.lines().size() == 1; }));
    EXPECT_EQ(first.lines()[0], "LOG PLAYED 2026-12-12T10:00:00");
    EXPECT_TRUE(second.lines().isEmpty());
}

TEST_F(ControlServer, ControlEndsOnReleaseOnDisconnectAndWhenTheServerShuts) {
    QSignalSpy ended(&server, &uNetControlServer::ControlEnded);
    FakePlayoutClient client;
    ASSERT_TRUE(client.connectTo("127.0.0.1", port));
    client.requestControl();
    ASSERT_TRUE(waitFor([&] { return client.granted(); }));
    client.releaseControl();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }));
    EXPECT_EQ(server.ControllingClient(), nullptr);
    // With no controller there is no one to send to, so SendMessage reports failure.
    EXPECT_FALSE(server.SendMessage("X"));

    client.requestControl();
    ASSERT_TRUE(waitFor([&] { return client.granted(); }));
    // Dropping the connection ends control just as a release does, the second ControlEnded.
    client.disconnectFromServer();
    ASSERT_TRUE(waitFor([&] { return ended.size() == 2; }));

    FakePlayoutClient other;
    ASSERT_TRUE(other.connectTo("127.0.0.1", port));
    other.requestControl();
    ASSERT_TRUE(waitFor([&] { return other.granted(); }));
    server.StopListening();
    server.DisconnectClients();
    // Checked without waiting: shutting the server ends control before DisconnectClients returns,
    // and State 0 means neither listening nor controlled.
    EXPECT_EQ(ended.size(), 3);
    EXPECT_TRUE(waitFor([&] { return !other.isConnected(); }));
    EXPECT_EQ(server.State(), 0);
}

TEST_F(ControlServer, AnswersTheStatusQuestionOfAnyClient) {
    FakePlayoutClient client;
    ASSERT_TRUE(client.connectTo("127.0.0.1", port));
    // This client never asked for control; the status question is answered all the same.
    client.askStatus();
    ASSERT_TRUE(waitFor([&] { return client.statusAnswers() == 1; }));
    EXPECT_EQ(client.status(), "-Number Splits : 0\r\n");
}

TEST_F(ControlServer, DropsAnOverLongLineAndKeepsTheLink) {
    QSignalSpy discarded(&server, &uNetControlServer::LineDiscarded);
    QSignalSpy messages(&server, &uNetControlServer::MessageReceived);
    FakePlayoutClient client;
    ASSERT_TRUE(client.connectTo("127.0.0.1", port));
    client.requestControl();
    ASSERT_TRUE(waitFor([&] { return client.granted(); }));
    // 70000 characters exceed what the server takes as one line; this line is dropped, and the LOG
    // GO after it must still pass.
    client.send(QString(70000, 'x'));
    client.send("LOG GO");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0][0].toString(), "LOG GO");
    ASSERT_EQ(discarded.size(), 1);
    EXPECT_TRUE(discarded[0][0].toString().startsWith("127.0.0.1:")) << "the client";
    // The third argument of LineDiscarded is the length of the dropped line.
    EXPECT_EQ(discarded[0][2].value<qsizetype>(), 70000);
}

// The controlling client sends lines and asks for the status, reads none of its answers and
// then closes: the lines the server had taken are handled, control ends on the close rather
// than after the stall time (which never passes on the test's clock), nothing is reported as
// dropped, and the next client takes control.
TEST_F(ControlServer, AControllerThatClosesWithMuchWaitingIsLetGoAtOnceAndItsLinesHandled) {
    // With time frozen the stall time can never pass, so only the close can end control.
    Clock::setManual(QDateTime::currentDateTime());
    // Runs after the fixture's handler, making each status answer about 2 KB so unread answers
    // fill the output quickly.
    QObject::connect(&server, &uNetControlServer::StatusRequest,
                     [](QString* text) { *text += QString(2000, 's'); });
    QSignalSpy ended(&server, &uNetControlServer::ControlEnded);
    QSignalSpy dropped(&server, &uNetControlServer::ClientDropped);
    QSignalSpy messages(&server, &uNetControlServer::MessageReceived);
    QTcpSocket flooder;
    flooder.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(flooder.waitForConnected(10000));
    // The first MessageReceived, FIRST, shows the raw socket holds control.
    flooder.write("!REQUEST\r\nFIRST\r\n");
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    // A one-byte read buffer keeps this socket from taking the answers, so they pile up at the
    // server.
    flooder.setReadBufferSize(1);
    const QByteArray unit = "!STATUS\r\nLINE\r\n";
    flooder.write(unit.repeated(100000));
    // Its answers pile up unread and hold its lines back.
    const LinkChannel* channel = nullptr;
    // Waits until the channel's output is full and it holds input back, measured in bytes waiting.
    ASSERT_TRUE(waitFor([&] {
        channel = server.ControllingChannel();
        return channel && channel->IsFull() && channel->Waiting() > 0;
    }));
    // Each 15-byte unit carries one LINE, so the bytes held back add whole lines: with 10 lines
    // passed and 3000 bytes waiting, at least 210 lines must be handled.
    const qsizetype takenLines = messages.size() + channel->Waiting() / unit.size();

    // abort drops the connection at once, without a graceful close.
    flooder.abort();
    // Handling what it had taken may take long on a loaded machine under a sanitizer.
    ASSERT_TRUE(waitFor([&] { return ended.size() == 1; }, 120000));
    // At least, as more lines may have been read between the estimate and the close.
    EXPECT_GE(messages.size(), takenLines);
    // No drop report: the close, not a stall, ended control.
    EXPECT_EQ(dropped.size(), 0);
    FakePlayoutClient next;
    ASSERT_TRUE(next.connectTo("127.0.0.1", port));
    next.requestControl();
    EXPECT_TRUE(waitFor([&] { return next.granted(); }));
}

// A controller that closes and connects again at once, as a play-out system restarting its link
// does, takes control again every time: the closed connection gives control up once the lines it
// sent are handled, not once its own close is done. Its last line still counts.
TEST_F(ControlServer, AControllerThatClosesAndConnectsAgainAtOnceTakesControlAgain) {
    QSignalSpy denied(&server, &uNetControlServer::ControlDenied);
    QSignalSpy ended(&server, &uNetControlServer::ControlEnded);
    QStringList lines;
    QObject::connect(&server, &uNetControlServer::MessageReceived,
                     [&](const QString& line) { lines.append(line); });
    // Kept in a unique_ptr so each round can replace the controller and destroy the closed one.
    auto controller = std::make_unique<FakePlayoutClient>();
    ASSERT_TRUE(controller->connectTo("127.0.0.1", port));
    controller->hello("Play-out", "On air");
    controller->requestControl();
    ASSERT_TRUE(waitFor([&] { return controller->granted(); }));
    constexpr int kRounds = 20;
    for (int round = 1; round <= kRounds; ++round) {
        controller->send(QStringLiteral("LOG GO %1").arg(round));
        // Closing right after sending: the line must still be handled and count below.
        controller->disconnectFromServer();
        auto next = std::make_unique<FakePlayoutClient>();
        ASSERT_TRUE(next->connectTo("127.0.0.1", port));
        next->hello("Play-out", "On air");
        next->requestControl();
        // Waiting for either outcome lets a denial fail with its round number instead of a
        // timeout.
        ASSERT_TRUE(waitFor([&] { return next->granted() || next->denials() > 0; }));
        EXPECT_TRUE(next->granted()) << "denied in round " << round;
        controller = std::move(next);
    }
    EXPECT_EQ(denied.size(), 0);
    // Each round's close ends control exactly once, twenty times in all, and each round's line
    // arrives in order.
    EXPECT_EQ(ended.size(), kRounds);
    ASSERT_EQ(lines.size(), kRounds);
    EXPECT_EQ(lines.last(), QStringLiteral("LOG GO %1").arg(kRounds));
}

TEST(ControlClient, IntroducesItselfTakesControlAndCarriesLines) {
    FakeQVTServer qvt;
    ASSERT_TRUE(qvt.start());
    uNetControlClient client;
    QSignalSpy granted(&client, &uNetControlClient::ControlGranted);
    QSignalSpy received(&client, &uNetControlClient::MessageReceived);
    QSignalSpy lost(&client, &uNetControlClient::ControlLost);
    // Before Connect there is no link, so sending fails.
    EXPECT_FALSE(client.SendMessage("too early"));
    client.Connect("127.0.0.1", qvt.port(), 1, 1, "TavNet.STUDIO");
    ASSERT_TRUE(waitFor([&] { return granted.size() == 1; }));
    EXPECT_EQ(client.State(), uNetControlClient::stControlling);
    // The name given to Connect is what the server recorded from the introduction.
    EXPECT_EQ(qvt.clientName(), "TavNet.STUDIO");

    EXPECT_TRUE(client.SendMessage("SET LOG CURRENTITEMS,A"));
    ASSERT_TRUE(waitFor([&] { return qvt.lines().size() == 1; }));
    EXPECT_EQ(qvt.lines()[0], "SET LOG CURRENTITEMS,A");
    qvt.send("GET_INFORMATION");
    ASSERT_TRUE(waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toString(), "GET_INFORMATION");

    qvt.endControl();
    ASSERT_TRUE(waitFor([&] { return lost.size() == 1; }));
    // Losing control keeps the link: the client goes back to asking for control and refuses to
    // send.
    EXPECT_EQ(client.State(), uNetControlClient::stRequesting);
    EXPECT_FALSE(client.SendMessage("not any more"));
}

TEST(ControlClient, ADeniedClientWaitsAndALostServerIsReported) {
    FakeQVTServer qvt;
    ASSERT_TRUE(qvt.start());
    qvt.setGrantControl(false);
    uNetControlClient client;
    QSignalSpy disconnected(&client, &uNetControlClient::Disconnected);
    client.Connect("127.0.0.1", qvt.port(), 1, 1, "TavNet.A");
    // The request reaches the server once; the denial leaves the client asking, not controlling.
    ASSERT_TRUE(waitFor([&] { return qvt.requests() == 1; }));
    ASSERT_TRUE(waitFor([&] { return client.State() == uNetControlClient::stRequesting; }));
    EXPECT_FALSE(client.SendMessage("X"));
    qvt.dropClients();
    ASSERT_TRUE(waitFor([&] { return disconnected.size() == 1; }));
    // A server that drops the link brings the client to stDisconnected and reports Disconnected.
    EXPECT_EQ(client.State(), uNetControlClient::stDisconnected);
}

// A QVT server that sends on and reads none of the answers is dropped after the stall time, and
// the loss is reported, so that the link's owner opens it again.
TEST(ControlClient, AServerThatTakesNothingIsDroppedAndTheLossReported) {
    // A bare TCP server, so the test writes raw bytes and controls how little it reads.
    QTcpServer far;
    ASSERT_TRUE(far.listen(QHostAddress::LocalHost, 0));
    uNetControlClient client;
    // Each received line is answered with 2000 characters, so the client's output grows while the
    // far end reads next to nothing.
    QObject::connect(&client, &uNetControlClient::MessageReceived,
                     [&](const QString&) { client.SendMessage(QString(2000, 'i')); });
    QSignalSpy dropped(&client, &uNetControlClient::Dropped);
    QSignalSpy disconnected(&client, &uNetControlClient::Disconnected);
    Clock::setManual(QDateTime::currentDateTime());
    client.Connect("127.0.0.1", far.serverPort(), 1, 1, "TavNet.E");
    ASSERT_TRUE(waitFor([&] { return far.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> flooder(far.nextPendingConnection());
    flooder->setReadBufferSize(1);
    // Grants control, then floods the client with 20000 lines, each drawing an answer.
    flooder->write("!GRANTED\r\n" + QByteArray("GET_INFORMATION\r\n").repeated(20000));

    ASSERT_TRUE(waitFor([&] {
        // Each poll moves the manual clock a second on, until the stall time passes and the client
        // drops the link.
        Clock::advance(1000);
        return disconnected.size() == 1;
    }));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped[0][0].toString(), QStringLiteral("127.0.0.1:%1").arg(far.serverPort()));
    // Dropped reports the peer's address and port and the bytes queued, above the low mark of the
    // channel's output.
    EXPECT_GT(dropped[0][1].value<qint64>(), LinkChannel::kOutputLow);
    EXPECT_EQ(client.State(), uNetControlClient::stDisconnected);
}

TEST(ControlClient, KeepsTryingAServerThatIsNotYetThere) {
    QTcpServer placeholder;
    ASSERT_TRUE(placeholder.listen(QHostAddress::LocalHost, 0));
    const quint16 port = placeholder.serverPort();
    // Closing the listener leaves a port known to be free, with nothing there when the client
    // first tries it.
    placeholder.close();

    uNetControlClient client;
    QSignalSpy disconnected(&client, &uNetControlClient::Disconnected);
    QSignalSpy granted(&client, &uNetControlClient::ControlGranted);
    client.Connect("127.0.0.1", port, 1, 1, "TavNet.B");
    FakeQVTServer qvt;
    ASSERT_TRUE(qvt.start(port));
    EXPECT_TRUE(waitFor([&] { return granted.size() == 1; }, 20000));
    // The client never had a link before the server came up, so no loss is reported.
    EXPECT_EQ(disconnected.size(), 0);
}

TEST(ControlClient, AServerThatCannotBeFoundIsReportedWithTheReasonAndTriedAgain) {
    uNetControlClient client;
    QSignalSpy failed(&client, &uNetControlClient::ConnectFailed);
    QSignalSpy disconnected(&client, &uNetControlClient::Disconnected);
    const QtMessageCapture capture;
    // The host cannot be resolved, so each attempt fails before any link exists.
    client.Connect("not an address!", 6901, 1, 1, "TavNet.C");
    ASSERT_TRUE(waitFor([&] { return failed.size() == 1; }, 10000));
    // ConnectFailed carries a non-empty reason.
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(client.State(), uNetControlClient::stDisconnected);
    // Tried again after a wait, and reported again; never a lost link, as there was none.
    EXPECT_TRUE(waitFor([&] { return failed.size() == 2; }, 10000));
    EXPECT_EQ(disconnected.size(), 0);
    // Quietly: nothing on standard error at each attempt.
    EXPECT_EQ(QtMessageCapture::messages(), QStringList());
}

} // namespace
