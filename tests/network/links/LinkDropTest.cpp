// Links of the running network program that lose their peer: a link the program opened itself
// whose peer sends on and reads nothing is dropped and opened again, a peer that closes with
// much waiting for it is let go at once, its lines handled, and a QVT server's over-long line is
// dropped with its entry.
#include "FakePlayoutClient.h"
#include "LinkFloodCases.h"
#include "LinkFloodChecks.h"
#include "LinkReconnect.h"
#include "uComm3.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using LinkFloodCases::FloodSetup;

constexpr int kLinkUpMs = NetworkProgramUnderTest::kStartMs;

// The program greets its master again and answers it.
bool masterLinkWorks(RawLink& link) {
    return link.waitFor("+Connected", kLinkUpMs) && link.sendAll("GET TIME\r\n") &&
           link.waitFor("SET TIME", kLinkUpMs);
}

// The split window asks its QVT server for control again and answers it once granted.
bool qvtLinkWorks(RawLink& link) {
    return link.waitFor("!REQUEST", kLinkUpMs) && link.sendAll("!GRANTED\r\nGET_INFORMATION\r\n") &&
           link.waitFor("SET LOG CURRENTITEMS", kLinkUpMs);
}

struct StallCase {
    const char* name; // of the flood case that brings the link up
    QByteArray question;
    bool (*works)(RawLink&);
    const char* entry; // the drop's entry: its link and the peer's address
    int firstWaitMs;   // of the link's retries
};

void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenedLinkStalled : public testing::TestWithParam<StallCase> {};

// The peer asks again and again and reads none of the answers, and does so again once the link
// is back, within 30 s: each time the program drops it once nothing has moved for the stall
// time, says so with the link and the peer, and opens the link again at the first wait of its
// retries rather than at a wait grown by the drop before; the link works.
TEST_P(OpenedLinkStalled, IsDroppedAndOpenedAgainAtItsFirstWaitEachTimeAndWorks) {
    FloodSetup setup;
    ASSERT_TRUE(LinkFloodCases::Named(GetParam().name).prepare(setup))
        << "the links did not come up";
    setup.plan.floodUnit = GetParam().question;
    setup.plan.echo.clear();
    setup.plan.floodBytes = qint64(1) << 40;
    setup.plan.floodMs = 60000;
    for (int stall = 1; stall <= 2; ++stall) {
        SCOPED_TRACE(stall);
        ASSERT_TRUE(LinkFloodChecks::ExpectDroppedAndOpenedAgainAtTheFirstWait(
            setup.flooder, setup.asker, setup.plan, setup.program.process().processId(),
            setup.listener, GetParam().firstWaitMs));
        ASSERT_TRUE(GetParam().works(setup.flooder));
    }
    const QRegularExpression entry(QString::fromLatin1(GetParam().entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.program.communicationLog().count(entry) == 2; }))
        << "no two entries like " << GetParam().entry;
    EXPECT_TRUE(setup.program.running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenedLinkStalled,
    testing::Values(StallCase{"TreeMaster", "GET TIME\r\n", masterLinkWorks,
                              R"(Dropped:\[F:Master 127\.[\d.]+:6931\]: \d+ bytes)",
                              uComm3::kFirstRetryMs},
                    StallCase{"QVTLink", "GET_INFORMATION\r\n", qvtLinkWorks,
                              R"(Dropped:\[F:Split 1 QVT 127\.[\d.]+:\d+\]: \d+ bytes)",
                              LinkReconnect::kFirstMs}),
    [](const testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

struct LongLineCase {
    const char* name;  // of the flood case that brings the link up
    const char* entry; // the drop's entry: the link and the peer with its port
};

void PrintTo(const LongLineCase& c, std::ostream* out) {
    *out << c.name;
}

class LineTooLong : public testing::TestWithParam<LongLineCase> {};

// A peer's line longer than a line may be is dropped whole, on every link, with a DISCARD entry
// that names the link and the peer with its port as the link's other entries do, and the link
// goes on with the next line.
TEST_P(LineTooLong, IsLoggedWithTheLinkAndThePeerAndTheLinkGoesOn) {
    FloodSetup setup;
    ASSERT_TRUE(LinkFloodCases::Named(GetParam().name).prepare(setup))
        << "the links did not come up";
    ASSERT_TRUE(setup.flooder.sendAll(QByteArray(65537, 'x') + "\r\n" + setup.plan.floodUnit));
    RawLink& answered = setup.plan.echoAtFlooder ? setup.flooder : setup.asker;
    EXPECT_TRUE(answered.waitFor(setup.plan.echo, kLinkUpMs)) << "the link went on";
    const QRegularExpression entry(QString::fromLatin1(GetParam().entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.program.communicationLog().contains(entry); }))
        << "no entry like " << GetParam().entry;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineTooLong,
    testing::Values(
        LongLineCase{"TreeSlave",
                     R"(DISCARD:\[F:Slave 127\.[\d.]+:\d+\]:65537 characters: x{40}\.\.\.)"},
        LongLineCase{"TreeMaster", R"(DISCARD:\[F:Master 127\.[\d.]+:6931\]:65537 characters: x)"},
        LongLineCase{"SplitServer",
                     R"(DISCARD:\[F:Split 1 Remote 127\.[\d.]+:\d+\]:65537 characters: x)"},
        LongLineCase{"PlayoutControlPort",
                     R"(DISCARD:\[F:Tavrin 127\.[\d.]+:\d+\]:65537 characters: x)"},
        // The control source has no lines: what outgrows its buffer goes.
        LongLineCase{"ControlSource", R"(DISCARD:\[F:Serial 127\.[\d.]+:\d+\]:\d+ characters: x)"},
        LongLineCase{"QVTLink",
                     R"(DISCARD:\[F:Split 1 QVT 127\.[\d.]+:\d+\]:65537 characters: x)"}),
    [](const testing::TestParamInfo<LongLineCase>& info) { return std::string(info.param.name); });

// The numbers of the "? <n>" lines the program has handled from the play-out system.
QList<int> handledNumbers(const NetworkProgramUnderTest& program) {
    static const QRegularExpression handled(QStringLiteral("PrcMsg:\\[F:Tavrin\\]:\\? (\\d+)"));
    QList<int> numbers;
    for (auto match = handled.globalMatch(program.communicationLog()); match.hasNext();)
        numbers.append(match.next().captured(1).toInt());
    return numbers;
}

// The play-out system takes control, asks for the status again and again, reads none of it and
// closes with much waiting for it: every line the program took in is handled, control ends with
// the close, and the next client is granted control; nothing is reported as dropped, as the
// first client would be had it been let go only once the stall time passed.
TEST(PlayoutPortClosedWithMuchWaiting, LetsTheClientGoAtOnceAndHandlesItsLines) {
    FloodSetup setup;
    ASSERT_TRUE(LinkFloodCases::Named("PlayoutControlPort").prepare(setup));
    const quint16 port =
        static_cast<quint16>(setup.program.storedKey("Network", "MasterTavrinControlPort").toInt());
    RawLink& flooder = setup.flooder;
    ASSERT_TRUE(flooder.sendAll("!HELLO Flooder,x\r\n!REQUEST\r\n"));
    ASSERT_TRUE(flooder.waitFor("!GRANTED", kLinkUpMs));
    FakePlayoutClient next;
    ASSERT_TRUE(next.connectTo(setup.program.address(), port));
    next.hello("Next", "y");

    // Numbered lines among the status requests, until the program has long stopped taking them.
    int sent = 0;
    QByteArray pending;
    QElapsedTimer flooding;
    flooding.start();
    while (flooding.elapsed() < 4000) {
        if (pending.isEmpty())
            pending = "!STATUS\r\n? " + QByteArray::number(++sent) + "\r\n";
        pending.remove(0, flooder.offer(pending.constData(), pending.size()));
        if (!pending.isEmpty())
            QTest::qWait(5);
    }
    const QList<int> handledBefore = handledNumbers(setup.program);
    ASSERT_LT(handledBefore.size(), sent) << "the program took in every line: no backlog";

    flooder.close();
    const QDeadlineTimer giveUp(kLinkUpMs);
    while (!next.granted() && !giveUp.hasExpired()) {
        next.requestControl();
        FakePlayoutClient::waitFor([&] { return next.granted(); }, 100);
    }
    EXPECT_TRUE(next.granted());

    // What the program took in is handled, in order and whole: a run of numbers from the first.
    // The log has it all once it has the next client's grant.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return setup.program.communicationLog().contains(QStringLiteral("Granted:  Next"));
    }));
    const QList<int> handled = handledNumbers(setup.program);
    EXPECT_GT(handled.size(), handledBefore.size());
    for (int i = 0; i < handled.size(); ++i)
        ASSERT_EQ(handled[i], i + 1);
    EXPECT_FALSE(setup.program.communicationLog().contains(QStringLiteral("Dropped:")));
    EXPECT_TRUE(setup.program.running());
}

} // namespace
