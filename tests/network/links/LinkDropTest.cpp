// Links of the running network program that lose their peer: a link the program opened itself
// whose peer sends on and reads nothing is dropped and opened again, and a peer that closes
// with much waiting for it is let go at once, its lines handled.
#include "FakePlayoutClient.h"
#include "LinkChannel.h"
#include "LinkFloodCases.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using LinkFloodCases::FloodSetup;

constexpr int kLinkUpMs = NetworkProgramUnderTest::kStartMs;
// The first waits of the links' retries are 1 and 2 s; far less than the stall time.
constexpr int kReopenMs = 5000;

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
};

void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.name;
}

class OpenedLinkStalled : public testing::TestWithParam<StallCase> {};

// The peer asks again and again and reads none of the answers: the program drops it once
// nothing has moved for the stall time, says so with the link and the peer, opens the link
// again within its first retries and the link works.
TEST_P(OpenedLinkStalled, IsDroppedAndOpenedAgainWithinItsRetryAndWorks) {
    FloodSetup setup;
    ASSERT_TRUE(LinkFloodCases::Named(GetParam().name).prepare(setup))
        << "the links did not come up";
    setup.plan.floodUnit = GetParam().question;
    setup.plan.echo.clear();
    setup.plan.floodBytes = qint64(1) << 40;
    setup.plan.floodMs = 60000;
    const LinkFlood::Outcome outcome =
        LinkFlood::Run(setup.flooder, setup.asker, setup.plan, setup.program.process().processId());
    ASSERT_GE(outcome.flooderDroppedAfterMs, 0) << "the program never dropped the peer";
    QElapsedTimer sinceTheDrop;
    sinceTheDrop.start();

    const int again = setup.listener.accept(kReopenMs);
    ASSERT_GE(again, 0) << "not opened again";
    EXPECT_LT(sinceTheDrop.elapsed(), kReopenMs);
    RawLink link;
    link.adopt(again);
    EXPECT_TRUE(GetParam().works(link));
    EXPECT_EQ(outcome.unanswered, 0);
    const QRegularExpression entry(QString::fromLatin1(GetParam().entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return setup.program.communicationLog().contains(entry); }))
        << "no entry like " << GetParam().entry;
    EXPECT_TRUE(setup.program.running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenedLinkStalled,
    testing::Values(StallCase{"TreeMaster", "GET TIME\r\n", masterLinkWorks,
                              R"(Dropped:\[F:Master 127\.[\d.]+:6931\]: \d+ bytes)"},
                    StallCase{"QVTLink", "GET_INFORMATION\r\n", qvtLinkWorks,
                              R"(Dropped:\[F:Split 1 QVT 127\.[\d.]+:\d+\]: \d+ bytes)"}),
    [](const testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// The numbers of the "? <n>" lines the program has handled from the play-out system.
QList<int> handledNumbers(const NetworkProgramUnderTest& program) {
    static const QRegularExpression handled(QStringLiteral("PrcMsg:\\[F:Tavrin\\]:\\? (\\d+)"));
    QList<int> numbers;
    for (auto match = handled.globalMatch(program.communicationLog()); match.hasNext();)
        numbers.append(match.next().captured(1).toInt());
    return numbers;
}

// The play-out system takes control, asks for the status again and again, reads none of it and
// closes with much waiting for it: every line the program took in is handled, control ends at
// once, nothing is reported as dropped and the next client is granted control long before the
// stall time would have let the first one go as a peer that takes nothing.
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
    QElapsedTimer sinceTheClose;
    sinceTheClose.start();
    while (!next.granted() && sinceTheClose.elapsed() < LinkChannel::kStallMs) {
        next.requestControl();
        FakePlayoutClient::waitFor([&] { return next.granted(); }, 100);
    }
    EXPECT_TRUE(next.granted());
    EXPECT_LT(sinceTheClose.elapsed(), LinkChannel::kStallMs);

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
