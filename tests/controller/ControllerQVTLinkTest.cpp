#include "Clock.h"
#include "ControllerFixture.h"
#include "FakeQVTServer.h"
#include "LinkChannel.h"
#include "LinkReconnect.h"
#include "cControllerQVTLink.h"
#include "cHDItem.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using controller::cControllerQVTLink;

LogItemPtr item(const QString& title, const QString& artist) {
    LogItemPtr result = ILogItem::Create();
    result->SetTitle(title);
    result->SetArtist(artist);
    result->SetCartReference(QStringLiteral("1234"));
    return result;
}

LogItemsPtr twoItemsTheSecondWithAudio() {
    LogItemsPtr items = ILogItems::Create();
    items->Add(item("Morning, Show\r\nSET SYS NM,0", "Host"));
    CartRecord record;
    record.Reference = QStringLiteral("5678");
    record.IntroEnd = 7.5f;
    record.EndType = 2;
    LogItemPtr withAudio = item("News", "Desk");
    withAudio->SetHDItem(std::make_shared<cHDItem>(record, QStringLiteral("/a.wav"), 30.0));
    items->Add(withAudio);
    return items;
}

TEST(ControllerQVTItems, TwoItemsTheSecondCarryingItsAudioValues) {
    const LogItemsPtr items = twoItemsTheSecondWithAudio();
    const QString message = cControllerQVTLink::ItemsMessage(*items);
    EXPECT_EQ(message, "SET LOG CURRENTITEMS," + items->Item(1)->Serialise() + "," +
                           items->Item(2)->Serialise() + " HDInEn=7.5 HDEnType=2");
    // A comma or line end in a title can neither split the list nor start a new message.
    EXPECT_EQ(message.count(','), 2);
    EXPECT_FALSE(message.contains('\r') || message.contains('\n'));
    LogItemPtr back = ILogItem::Create();
    ASSERT_TRUE(back->Deserialise(message.section(',', 1, 1)));
    EXPECT_EQ(back->Title(), "Morning, Show\r\nSET SYS NM,0");
}

TEST(ControllerQVTItems, AnEmptyListIsTheBareMessageAndASkippedItemKeepsItsComma) {
    LogItemsPtr items = ILogItems::Create();
    EXPECT_EQ(cControllerQVTLink::ItemsMessage(*items), "SET LOG CURRENTITEMS,");
    items->Add(nullptr);
    items->Add(item("B", ""));
    if (items->Count() == 2) {
        EXPECT_EQ(cControllerQVTLink::ItemsMessage(*items),
                  "SET LOG CURRENTITEMS,," + items->Item(2)->Serialise());
    }
}

TEST(ControllerQVTItems, InformationRequestsAreKnownByTheirFirstWordInAnyCase) {
    struct Case {
        const char* message;
        bool request;
    };
    for (const Case& c :
         {Case{"GET_INFORMATION", true}, Case{"get_information x", true},
          Case{"Get_Information now please", true}, Case{"GET_INFORMATIONX", false},
          Case{" GET_INFORMATION", false}, Case{"", false}, Case{"SET LOG CURRENTITEMS,", false}})
        EXPECT_EQ(cControllerQVTLink::IsInformationRequest(c.message), c.request) << c.message;
}

TEST(ControllerQVTItems, ThePortIsTheOffsetOn6900) {
    EXPECT_EQ(cControllerQVTLink::Port(1), 6901);
    EXPECT_EQ(cControllerQVTLink::Port(20), 6920);
}

// A fake QVT server on one of the ports 6901 to 6920 that is free here, and a link to it.
class ControllerQVTLink : public testing::Test {
protected:
    void SetUp() override { ASSERT_GT(qvt.offset, 0); }
    // Connects and waits until the server has taken the link as its controller.
    void connectAsController() {
        link.Connect("127.0.0.1", qvt.offset);
        ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.server.hasController(); }));
    }
    QVTServerOnFreeOffset qvt;
    cControllerQVTLink link;
};

TEST_F(ControllerQVTLink, ConnectsOnTheOffsetAsNetControlAndSendsOnlyWhileControlling) {
    qvt.server.setGrantControl(false);
    link.Connect("127.0.0.1", qvt.offset);
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return qvt.server.requests() >= 1; }));
    EXPECT_TRUE(qvt.server.clientName().startsWith("NetControl."));
    EXPECT_FALSE(link.SendItems(twoItemsTheSecondWithAudio()));

    qvt.server.setGrantControl(true);
    link.Connect("127.0.0.1", qvt.offset);
    ASSERT_TRUE(FakeQVTServer::waitFor(
        [&] { return link.State() == cControllerQVTLink::kStateControlling; }));
    EXPECT_TRUE(link.SendItems(twoItemsTheSecondWithAudio()));
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return !qvt.server.lines().isEmpty(); }));
    EXPECT_TRUE(qvt.server.lines().last().endsWith(" HDInEn=7.5 HDEnType=2"));
}

TEST_F(ControllerQVTLink, AskingForInformationIsAnsweredAndOtherMessagesAreNot) {
    QSignalSpy asked(&link, &cControllerQVTLink::InformationRequested);
    ASSERT_NO_FATAL_FAILURE(connectAsController());
    qvt.server.send("GET_INFORMATIONX");
    qvt.server.send("get_information x");
    ASSERT_TRUE(asked.wait(5000));
    qvt.server.send("GET_INFORMATION");
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(ControllerQVTLink, ALostLinkIsOpenedAgainAfterAGrowingWaitNeverAtOnce) {
    QSignalSpy due(&link, &cControllerQVTLink::ReconnectDue);
    ASSERT_NO_FATAL_FAILURE(connectAsController());
    qvt.server.dropClients();
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return link.ReconnectDelayMs() > 0; }));
    EXPECT_EQ(link.ReconnectDelayMs(), 1000);
    EXPECT_EQ(due.count(), 0);
    ASSERT_TRUE(due.wait(3000));
    ASSERT_NO_FATAL_FAILURE(connectAsController());
    qvt.server.dropClients();
    ASSERT_TRUE(FakeQVTServer::waitFor([&] { return link.ReconnectDelayMs() > 0; }));
    EXPECT_EQ(link.ReconnectDelayMs(), 2000);
    link.ResetBackoff();
    link.Disconnect();
    EXPECT_EQ(link.ReconnectDelayMs(), 0);
}

// Waits until the link has dropped the server that many times. The link works through the
// server's requests at this machine's speed until its answers waiting for the server pass their
// mark, and then takes no more: the test's clock stands while the link answers and moves on a
// second at each look where it answered nothing, so that the stall time passes once the link
// waits. However long the answering takes, the wait goes on while the link answers; it fails
// when the link went a whole stall time answering nothing without a drop.
bool waitForDrops(QSignalSpy& dropped, qsizetype drops, const int& answered) {
    int seen = -1;
    QElapsedTimer quiet;
    while (dropped.size() < drops) {
        if (answered != seen) {
            seen = answered;
            quiet.restart();
        } else if (quiet.hasExpired(LinkChannel::kStallMs)) {
            return false;
        } else {
            Clock::advance(1000);
        }
        dropped.wait(10);
    }
    return true;
}

// A server that grants control, asks again and again and reads none of the answers: it is
// dropped after the stall time, the drop names the link and the server, and the link is opened
// again after its first wait; a second stall soon after is opened again after the first wait
// too, not after one grown by the drop before.
TEST(ControllerQVTLinkStalled, IsDroppedNamedAndOpenedAgainAfterItsFirstWaitEachTime) {
    QTcpServer far;
    std::int16_t offset = 0;
    for (std::int16_t candidate = 20; candidate >= 1 && offset == 0; --candidate)
        if (far.listen(QHostAddress::LocalHost,
                       static_cast<quint16>(cControllerQVTLink::Port(candidate))))
            offset = candidate;
    ASSERT_GT(offset, 0);
    cControllerQVTLink link;
    int answered = 0;
    QObject::connect(&link, &cControllerQVTLink::InformationRequested, [&] {
        ++answered;
        link.SendItems(twoItemsTheSecondWithAudio());
    });
    QObject::connect(&link, &cControllerQVTLink::ReconnectDue,
                     [&] { link.Connect("127.0.0.1", offset); });
    QSignalSpy dropped(&link, &cControllerQVTLink::Dropped);
    Clock::setManual(QDateTime::currentDateTime());
    link.Connect("127.0.0.1", offset);
    for (int stall = 1; stall <= 2; ++stall) {
        SCOPED_TRACE(stall);
        ASSERT_TRUE(FakeQVTServer::waitFor([&] { return far.hasPendingConnections(); }));
        std::unique_ptr<QTcpSocket> server(far.nextPendingConnection());
        server->setReadBufferSize(1);
        server->write("!GRANTED\r\n" + QByteArray("GET_INFORMATION\r\n").repeated(100000));

        ASSERT_TRUE(waitForDrops(dropped, stall, answered)) << answered << " requests answered";
        EXPECT_TRUE(dropped.last()[0].toString().startsWith(
            QStringLiteral("Dropped:[F:QVT 127.0.0.1:%1]: ").arg(far.serverPort())))
            << dropped.last()[0].toString().toStdString();
        ASSERT_TRUE(FakeQVTServer::waitFor([&] { return link.ReconnectDelayMs() > 0; }));
        EXPECT_EQ(link.ReconnectDelayMs(), LinkReconnect::kFirstMs);
    }
}

} // namespace
