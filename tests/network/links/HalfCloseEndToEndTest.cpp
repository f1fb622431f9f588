// Every link of the running network program with a peer that asks and then ends its sending, as
// "printf ... | nc -q 1 host 6931" does: one request, then 2,000, then a LOG CUE that fails,
// again and again. Every answer comes (a failure's "+FAIL" too), and then the program closes
// its side.
#include "LinkFloodCases.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using LinkFloodCases::FloodSetup;

constexpr int kWaitMs = NetworkProgramUnderTest::kStartMs;
// A cue of a day that has no log: it fails.
const QByteArray kFailingCue = "LOG CUE 2001-01-01T10:00:00,0\r\n";
const QByteArray kFailed = "+FAIL LOG CUE 2001-01-01T10:00:00,0";

// The port of the program that the peer is connected to.
quint16 portOf(const RawLink& link) {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    getpeername(link.fd(), reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

// A new peer on the port the flood case's own peer reached, told what every new one is told.
bool connectAgain(FloodSetup& setup, RawLink& peer, const QByteArray& greeting) {
    return peer.connectTo(setup.program.address(), portOf(setup.flooder), kWaitMs) &&
           (greeting.isEmpty() || peer.waitFor(greeting, kWaitMs));
}

bool slaveOnTheTree(FloodSetup& setup, RawLink& peer) {
    return connectAgain(setup, peer, "+Connected");
}

bool splitServerClient(FloodSetup& setup, RawLink& peer) {
    return connectAgain(setup, peer, "+Connected");
}

bool monitorClient(FloodSetup& setup, RawLink& peer) {
    return connectAgain(setup, peer, "<Slave ");
}

// The play-out system takes control; the one before it may still be letting go.
bool playoutSystem(FloodSetup& setup, RawLink& peer) {
    if (!connectAgain(setup, peer, {}) || !peer.sendAll("!HELLO Asker,x\r\n"))
        return false;
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!peer.sendAll("!REQUEST\r\n"))
            return false;
        if (peer.waitFor("!GRANTED", 1000))
            return true;
    }
    return false;
}

// The link the program opened is closed by its far end, and the next one it opens is the peer.
bool reopened(FloodSetup& setup, RawLink& peer) {
    setup.flooder.close();
    const int link = setup.listener.accept(kWaitMs);
    if (link < 0)
        return false;
    peer.adopt(link);
    return true;
}

bool masterOfTheTree(FloodSetup& setup, RawLink& peer) {
    return reopened(setup, peer) && peer.waitFor("+Connected", kWaitMs);
}

bool controlSource(FloodSetup& setup, RawLink& peer) {
    return reopened(setup, peer);
}

// The split window asks its QVT server for control again and is granted it.
bool qvtServer(FloodSetup& setup, RawLink& peer) {
    return reopened(setup, peer) && peer.waitFor("!REQUEST", kWaitMs) &&
           peer.sendAll("!GRANTED\r\n");
}

struct HalfCloseCase {
    const char* name; // of the flood case that starts the program with the link
    bool (*open)(FloodSetup&, RawLink& peer);
    QByteArray request;
    QByteArray answer; // each answer holds it once
    // The answers go to the computers below (the asker) rather than back to the peer.
    bool answeredBelow;
    bool answersFailures; // a failing LOG CUE is answered "+FAIL"
};

void PrintTo(const HalfCloseCase& c, std::ostream* out) {
    *out << c.name;
}

const QByteArray kKill = "\x02KILL-EVERY-PLAYER-OF-EVERY-SPLIT-AND-TELL-THE-SLAVES\x03";

const HalfCloseCase kCases[] = {
    {"TreeSlave", slaveOnTheTree, "GET TIME\r\n", "SET TIME ", false, true},
    {"TreeMaster", masterOfTheTree, "GET TIME\r\n", "SET TIME ", false, true},
    {"SplitServer", splitServerClient, "GET TIME\r\n", "SET TIME ", false, true},
    // The play-out system is never told "+FAIL".
    {"PlayoutControlPort", playoutSystem, "GET TIME\r\n", "SET TIME ", false, false},
    {"ControlSource", controlSource, kKill, "KILL\r\n", true, false},
    {"MonitorPort", monitorClient, "<Control cmd=\"STATUS?\" />", "<Slave ", false, false},
    {"QVTLink", qvtServer, "GET_INFORMATION\r\n", "SET LOG CURRENTITEMS", false, false},
};

class LinkWhosePeerEndsItsSending : public testing::TestWithParam<HalfCloseCase> {
protected:
    // A new peer sends the requests, ends its sending and reads until the program has closed
    // its side: every answer has come, where the link's answers go.
    void expectEveryAnswer(FloodSetup& setup, const QByteArray& requests, qint64 answers,
                           const QByteArray& answer) {
        RawLink peer;
        ASSERT_TRUE(GetParam().open(setup, peer)) << "the link did not come up again";
        TextCounter atPeer(answer);
        TextCounter below(answer);
        qint64 gotAtPeer = 0;
        qint64 gotBelow = 0;
        ASSERT_TRUE(peer.sendAll(requests));
        peer.finishSending();
        EXPECT_TRUE(peer.readCounting(atPeer, gotAtPeer, -1, kWaitMs))
            << "the program never closed its side";
        if (GetParam().answeredBelow) {
            EXPECT_TRUE(setup.asker.readCounting(below, gotBelow, answers, kWaitMs));
            EXPECT_EQ(gotBelow, answers);
        } else {
            // Some links also push what they have unasked: no answer may be missing.
            EXPECT_GE(gotAtPeer, answers);
        }
    }
};

TEST_P(LinkWhosePeerEndsItsSending, GetsEveryAnswerAndThenTheProgramClosesItsSide) {
    FloodSetup setup;
    ASSERT_TRUE(LinkFloodCases::Named(GetParam().name).prepare(setup))
        << "the links did not come up";
    const HalfCloseCase& link = GetParam();
    for (const int requests : {1, 2000}) {
        SCOPED_TRACE(requests);
        ASSERT_NO_FATAL_FAILURE(
            expectEveryAnswer(setup, link.request.repeated(requests), requests, link.answer));
    }
    if (link.answersFailures) {
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            ASSERT_NO_FATAL_FAILURE(expectEveryAnswer(setup, kFailingCue, 1, kFailed));
        }
    }
    EXPECT_FALSE(setup.program.communicationLog().contains(QStringLiteral("Dropped:")));
    EXPECT_TRUE(setup.program.running());
}

INSTANTIATE_TEST_SUITE_P(EveryLink, LinkWhosePeerEndsItsSending, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HalfCloseCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
