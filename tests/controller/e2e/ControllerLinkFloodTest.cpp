// The controller's links under a flood: one peer sends as fast as it can and reads nothing
// while another client asks every 100 ms; a QVT server that stalls, one that sends an over-long
// line, and peers that end their sending.
#include "ControllerUnderTest.h"
#include "LinkFloodChecks.h"
#include "LinkReconnect.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = ControllerUnderTest::kStartMs;
using LinkFloodChecks::kStatus;
using LinkFloodChecks::kStatusRequest;

// A loopback address of this run that nothing else listens on.
QString ownAddress() {
    return QStringLiteral("127.%1.%2.%3")
        .arg(QRandomGenerator::global()->bounded(1, 255))
        .arg(QRandomGenerator::global()->bounded(1, 255))
        .arg(QRandomGenerator::global()->bounded(2, 255));
}

// Connected to the monitor port once it listens, and told the status as every new connection is.
bool connectToMonitor(RawLink& link, quint16 port) {
    return link.connectTo(QStringLiteral("127.0.0.1"), port, kStartMs) &&
           link.waitFor(kStatus, kStartMs);
}

// Many requests in one write, as an automation system that asks faster than it is answered
// sends them, and requests after an element too long: every one is answered.
TEST(ControllerMonitorPort, AnswersEveryRequestOfOneLongWriteAndAfterAnOverLongElement) {
    const quint16 monitorPort = ControllerFixture::freePort();
    ControllerUnderTest controller;
    ASSERT_TRUE(controller.makeProfile(1, monitorPort));
    controller.start();
    RawLink rcs;
    ASSERT_TRUE(connectToMonitor(rcs, monitorPort));
    LinkFloodChecks::ExpectEveryRequestOfOneWriteAnswered(rcs);
    LinkFloodChecks::ExpectRequestsAfterAnOverLongElementAnswered(rcs);
}

struct ControllerFlood {
    ControllerUnderTest controller;
    quint16 monitorPort = ControllerFixture::freePort();
    RawLink flooder;
    RawLink asker;
    RawListener qvtServer;
    LinkFlood::Plan plan;
};

// The monitor port: a peer that asks for the status again and again and reads nothing. Every
// status goes to every monitor connection, so the asker hears the flood's answers too: its
// question is answered by the next status it gets.
bool monitorPort(ControllerFlood& flood) {
    if (!flood.controller.makeProfile(1, flood.monitorPort))
        return false;
    flood.controller.start();
    flood.plan.floodUnit = kStatusRequest;
    flood.plan.echo = kStatus;
    flood.plan.echoAtFlooder = true;
    return connectToMonitor(flood.flooder, flood.monitorPort) &&
           connectToMonitor(flood.asker, flood.monitorPort);
}

// The QVT link: the server grants control and asks for what is on air, again and again.
bool qvtLink(ControllerFlood& flood) {
    const QString server = ownAddress();
    constexpr int kOffset = 7;
    if (!flood.qvtServer.listen(server, static_cast<quint16>(6900 + kOffset)))
        return false;
    if (!flood.controller.makeProfile(kOffset, flood.monitorPort))
        return false;
    {
        const QString previous = DataRoot::root();
        DataRoot::setRoot(flood.controller.root());
        IniFile split(ControllerFixture::profileFile(QStringLiteral("Split1.ini")));
        split.load();
        split.writeString("QVT", "ServerName", server);
        const bool saved = split.save();
        DataRoot::setRoot(previous);
        if (!saved)
            return false;
    }
    flood.controller.writeSource("T=Breakfast|A=Ann|\nT=News|A=Desk|\n", 0);
    flood.controller.start();
    do {
        const int link = flood.qvtServer.accept(kStartMs);
        if (link < 0)
            return false;
        flood.flooder.adopt(link);
    } while (!flood.flooder.waitFor("!REQUEST", kStartMs));
    if (!flood.flooder.sendAll("!GRANTED\r\n"))
        return false;
    flood.plan.floodUnit = "GET_INFORMATION\r\n";
    flood.plan.echo = "SET LOG CURRENTITEMS";
    flood.plan.echoAtFlooder = true;
    return connectToMonitor(flood.asker, flood.monitorPort);
}

struct FloodCase {
    const char* name;
    bool (*prepare)(ControllerFlood&);
};

void PrintTo(const FloodCase& c, std::ostream* out) {
    *out << c.name;
}

class ControllerLinkUnderFlood : public testing::TestWithParam<FloodCase> {};

TEST_P(ControllerLinkUnderFlood, OtherClientsAreAnsweredMemoryStaysBoundedAndNothingIsLost) {
    ControllerFlood flood;
    ASSERT_TRUE(GetParam().prepare(flood)) << "the links did not come up";
    flood.plan.floodBytes = LinkFloodChecks::kFloodBytes;
    flood.plan.floodMs = LinkFloodChecks::kFloodMs;
    flood.plan.question = kStatusRequest;
    flood.plan.answer = kStatus;
    const LinkFlood::Outcome outcome = LinkFlood::Run(flood.flooder, flood.asker, flood.plan,
                                                      flood.controller.process().processId());

    LinkFloodChecks::ExpectAnsweredInTimeWithinMemory(outcome);
    // Every message taken in had its answer (the monitor's go to every connection, so there
    // may be more).
    EXPECT_GE(outcome.echoes, outcome.unitsSent);
    EXPECT_FALSE(flood.controller.debugLog().contains("Dropped:"));
    EXPECT_EQ(flood.controller.process().state(), QProcess::Running);
}

// The controller opens its QVT link again after the server closed it, and is granted control.
bool qvtLinkBack(ControllerFlood& flood, RawLink& link) {
    const int again = flood.qvtServer.accept(kStartMs);
    if (again < 0)
        return false;
    link.adopt(again);
    return link.waitFor("!REQUEST", kStartMs) && link.sendAll("!GRANTED\r\n");
}

// The QVT server asks again and again and reads none of the answers, and does so again once the
// link is back, within 30 s: each time the controller drops it once nothing has moved for the
// stall time and opens the link again at the first wait of its retries rather than at a wait
// grown by the drop before; the link works.
TEST(ControllerQVTLinkStalled, IsDroppedAndOpenedAgainAtItsFirstWaitEachTimeAndWorks) {
    ControllerFlood flood;
    ASSERT_TRUE(qvtLink(flood)) << "the links did not come up";
    flood.plan.floodBytes = qint64(1) << 40;
    flood.plan.floodMs = 60000;
    flood.plan.echo.clear();
    flood.plan.question = kStatusRequest;
    flood.plan.answer = kStatus;
    for (int stall = 1; stall <= 2; ++stall) {
        SCOPED_TRACE(stall);
        ASSERT_TRUE(LinkFloodChecks::ExpectDroppedAndOpenedAgainAtTheFirstWait(
            flood.flooder, flood.asker, flood.plan, flood.controller.process().processId(),
            flood.qvtServer, LinkReconnect::kFirstMs));
        EXPECT_TRUE(flood.flooder.waitFor("!REQUEST", kStartMs));
        EXPECT_TRUE(flood.flooder.sendAll("!GRANTED\r\nGET_INFORMATION\r\n"));
        EXPECT_TRUE(flood.flooder.waitFor("SET LOG CURRENTITEMS", kStartMs));
    }
    // Each entry names the link and the server.
    const QRegularExpression entry(R"(Dropped:\[F:QVT 127\.[\d.]+:6907\]: \d+ bytes)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.controller.debugLog().count(entry) == 2; }));
    EXPECT_EQ(flood.controller.process().state(), QProcess::Running);
}

// A QVT server's line longer than a line may be is dropped whole, said in the debug log and the
// history as on the other links, naming the link and the server with its port, and the link goes
// on with the next line.
TEST(ControllerQVTLinkLineTooLong, IsLoggedAndTheLinkGoesOn) {
    ControllerFlood flood;
    ASSERT_TRUE(qvtLink(flood)) << "the links did not come up";
    ASSERT_TRUE(flood.flooder.sendAll(QByteArray(65537, 'x') + "\r\nGET_INFORMATION\r\n"));
    EXPECT_TRUE(flood.flooder.waitFor("SET LOG CURRENTITEMS", kStartMs));
    const QRegularExpression entry(
        QStringLiteral(R"(DISCARD:\[F:QVT 127\.[\d.]+:6907\]:65537 characters: x{40}\.\.\.)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return flood.controller.debugLog().contains(entry); }))
        << flood.controller.debugLog().toStdString();
}

// A peer of the controller that asks and then ends its sending gets every answer, and then the
// controller closes its side.
struct HalfCloseCase {
    const char* name;
    // A new peer on the link, ready to ask.
    bool (*open)(ControllerFlood&, RawLink&);
    QByteArray request;
    QByteArray answer;
};

void PrintTo(const HalfCloseCase& c, std::ostream* out) {
    *out << c.name;
}

bool monitorClient(ControllerFlood& flood, RawLink& link) {
    return connectToMonitor(link, flood.monitorPort);
}

bool qvtServerAgain(ControllerFlood& flood, RawLink& link) {
    flood.flooder.close();
    return qvtLinkBack(flood, link);
}

class ControllerLinkWhosePeerEndsItsSending : public testing::TestWithParam<HalfCloseCase> {};

TEST_P(ControllerLinkWhosePeerEndsItsSending, GetsEveryAnswerAndThenTheControllerClosesItsSide) {
    ControllerFlood flood;
    ASSERT_TRUE(qvtLink(flood)) << "the links did not come up";
    for (const int requests : {1, 2000}) {
        SCOPED_TRACE(requests);
        RawLink peer;
        ASSERT_TRUE(GetParam().open(flood, peer)) << "the link did not come up again";
        ASSERT_TRUE(peer.sendAll(GetParam().request.repeated(requests)));
        peer.finishSending();
        TextCounter answers(GetParam().answer);
        qint64 got = 0;
        EXPECT_TRUE(peer.readCounting(answers, got, -1, kStartMs))
            << "the controller never closed its side";
        EXPECT_GE(got, requests);
    }
    EXPECT_EQ(flood.controller.process().state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLink, ControllerLinkWhosePeerEndsItsSending,
    testing::Values(HalfCloseCase{"MonitorPort", monitorClient, kStatusRequest, kStatus},
                    HalfCloseCase{"QVTLink", qvtServerAgain, "GET_INFORMATION\r\n",
                                  "SET LOG CURRENTITEMS"}),
    [](const testing::TestParamInfo<HalfCloseCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Table, ControllerLinkUnderFlood,
                         testing::Values(FloodCase{"MonitorPort", monitorPort},
                                         FloodCase{"QVTLink", qvtLink}),
                         [](const testing::TestParamInfo<FloodCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
