// A channel started on a taken-over connection hands on every line that came before its start,
// however it came: carried over from Qt, already reported by the socket, or still to arrive.
#include "EventLoopWait.h"
#include "LinkChannel.h"
#include "LinkSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

constexpr int kStartWaitMs = 10000;

enum class Arrival { CarriedOverFromQt, ReportedBeforeStart, AfterStart };

struct StartCase {
    const char* name;
    Arrival arrival;
};

class ChannelStarted : public ::testing::TestWithParam<StartCase> {};

// A taken-over accepted connection whose peer sends a line; the peer's end of it.
struct TakenOverLink {
    QTcpServer server;
    QTcpSocket peer;
    LinkSocket* socket = nullptr;
};

bool takeOverAccepted(TakenOverLink& link, bool lineFirst) {
    if (!link.server.listen(QHostAddress::LocalHost))
        return false;
    link.peer.connectToHost(QHostAddress::LocalHost, link.server.serverPort());
    if (!RunEventLoopUntil([&] { return link.server.hasPendingConnections(); }, kStartWaitMs))
        return false;
    QTcpSocket* pending = link.server.nextPendingConnection();
    if (lineFirst) {
        link.peer.write("Q1\r\n");
        // Qt reads it before the takeover, so it comes over in the socket's own buffer.
        if (!RunEventLoopUntil([&] { return pending->bytesAvailable() == 4; }, kStartWaitMs))
            return false;
    }
    link.socket = LinkSocket::TakeOver(pending, nullptr);
    return link.socket != nullptr;
}

TEST_P(ChannelStarted, HandsOnTheLineSentBeforeOrAfterItsStart) {
    const Arrival arrival = GetParam().arrival;
    TakenOverLink link;
    ASSERT_TRUE(takeOverAccepted(link, arrival == Arrival::CarriedOverFromQt));
    QString got;
    auto* channel = new LinkChannel(link.socket, [&got](const QString& data) { got += data; });
    if (arrival == Arrival::ReportedBeforeStart) {
        const QSignalSpy reported(link.socket, &QIODevice::readyRead);
        link.peer.write("Q1\r\n");
        ASSERT_TRUE(RunEventLoopUntil([&] { return reported.count() > 0; }, kStartWaitMs));
    }
    channel->Start();
    if (arrival == Arrival::AfterStart)
        link.peer.write("Q1\r\n");
    EXPECT_TRUE(RunEventLoopUntil([&] { return got == QLatin1String("Q1\r\n"); }, kStartWaitMs))
        << "got: " << got.toStdString();
    delete link.socket;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelStarted,
    ::testing::Values(StartCase{"CarriedOverFromQt", Arrival::CarriedOverFromQt},
                      StartCase{"ReportedBeforeStart", Arrival::ReportedBeforeStart},
                      StartCase{"AfterStart", Arrival::AfterStart}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
