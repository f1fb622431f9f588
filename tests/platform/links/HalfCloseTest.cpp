// A peer that ends its sending (as "printf ... | nc -q 1" does) is answered to the end on every
// link control: each line it sent is handled, each answer reaches it, and only then does this end
// close. The rules of the flow still hold for it.
#include "EventLoopWait.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "LinkFlood.h"
#include "uComm3.h"
#include "uNetControlClient.h"
#include "uNetControlServer.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kHalfCloseWaitMs = 60000;

bool runUntil(const std::function<bool()>& condition, int timeoutMs = kHalfCloseWaitMs) {
    return RunEventLoopUntil(condition, timeoutMs);
}

QByteArray questions(int count) {
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "Q" + QByteArray::number(i) + "\r\n";
    return bytes;
}

// "ANSWER <n>" to "Q<n>".
QString answerTo(const QString& question) {
    return QStringLiteral("ANSWER ") + question.mid(1);
}

// A connection the test accepted on a listener of its own, once the link control has opened it.
bool acceptInto(RawListener& listener, RawLink& peer) {
    int fd = -1;
    if (!runUntil([&] { return (fd = listener.accept(0)) >= 0; }, 10000))
        return false;
    peer.adopt(fd);
    return true;
}

// Each line that comes over the links of the control is answered on its connection.
void answerEachLine(uComm3& comm, LineFramer& framer) {
    QObject::connect(&comm, &uComm3::DataArrival,
                     [&comm, &framer](const QString& data, std::int32_t reference) {
                         for (const LineFramer::Piece& line : framer.append(data))
                             comm.SendData(answerTo(line.text) + "\r\n", reference);
                     });
}

// A link control with a peer at its far end, ready for questions.
class LinkUnderTest {
public:
    virtual ~LinkUnderTest() = default;
    // Brings the link up with the peer; false when it did not come up.
    virtual bool open(RawLink& peer) = 0;
    // What the peer sends before its questions.
    virtual QByteArray preamble() const { return {}; }
    // The control has let the connection go.
    bool ended() const { return m_ended; }

protected:
    bool m_ended = false;
};

// A connection accepted by the listener of a uComm3 (the tree, the split servers, the monitor
// ports), answered line by line.
class Accepted : public LinkUnderTest {
public:
    bool open(RawLink& peer) override {
        m_comm.SetListenAddress(QHostAddress::LocalHost);
        m_comm.SetLocalPort(0);
        if (!m_comm.Listen())
            return false;
        answerEachLine(m_comm, m_framer);
        QObject::connect(&m_comm, &uComm3::ConnectionClosed, [this] { m_ended = true; });
        return peer.connectTo("127.0.0.1", static_cast<quint16>(m_comm.ListeningPort()),
                              kHalfCloseWaitMs);
    }

private:
    uComm3 m_comm;
    LineFramer m_framer;
};

// The link a uComm3 opens itself (to the master, a TCP control source).
class Outgoing : public LinkUnderTest {
public:
    bool open(RawLink& peer) override {
        if (!m_far.listen("127.0.0.1", 0))
            return false;
        answerEachLine(m_comm, m_framer);
        QObject::connect(&m_comm, &uComm3::Disconnected, [this] { m_ended = true; });
        m_comm.SetRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(m_far.port()));
        return m_comm.Connect() && acceptInto(m_far, peer);
    }

private:
    RawListener m_far;
    uComm3 m_comm;
    LineFramer m_framer;
};

// The play-out system's control port: the client takes control and asks.
class ControlPort : public LinkUnderTest {
public:
    bool open(RawLink& peer) override {
        m_server.SetListenAddress(QHostAddress::LocalHost);
        if (!m_server.StartServer(0))
            return false;
        QObject::connect(&m_server, &uNetControlServer::MessageReceived,
                         [this](const QString& line) { m_server.SendMessage(answerTo(line)); });
        QObject::connect(&m_server, &uNetControlServer::ControlEnded, [this] { m_ended = true; });
        return peer.connectTo("127.0.0.1", static_cast<quint16>(m_server.ListeningPort()),
                              kHalfCloseWaitMs);
    }
    QByteArray preamble() const override { return "!HELLO Asker,x\r\n!REQUEST\r\n"; }

private:
    uNetControlServer m_server;
};

// A QVT link: the server grants control and asks.
class QVTClient : public LinkUnderTest {
public:
    bool open(RawLink& peer) override {
        if (!m_far.listen("127.0.0.1", 0))
            return false;
        QObject::connect(&m_client, &uNetControlClient::MessageReceived,
                         [this](const QString& line) { m_client.SendMessage(answerTo(line)); });
        QObject::connect(&m_client, &uNetControlClient::Disconnected, [this] { m_ended = true; });
        m_client.Connect("127.0.0.1", m_far.port(), 1, 1, "TavNet.T");
        return acceptInto(m_far, peer);
    }
    QByteArray preamble() const override { return "!GRANTED\r\n"; }

private:
    RawListener m_far;
    uNetControlClient m_client;
};

struct Case {
    const char* name;
    std::unique_ptr<LinkUnderTest> (*make)();
};

template <class T> std::unique_ptr<LinkUnderTest> make() {
    return std::make_unique<T>();
}

const Case kCases[] = {
    {"Accepted", make<Accepted>},
    {"Outgoing", make<Outgoing>},
    {"ControlPort", make<ControlPort>},
    {"QVTClient", make<QVTClient>},
};

class PeerThatEndsItsSending : public testing::TestWithParam<std::tuple<Case, int>> {};

// The peer asks, ends its sending and reads on: every answer comes, then this end's close.
TEST_P(PeerThatEndsItsSending, GetsEveryAnswerBeforeTheLinkCloses) {
    const auto& [linkCase, count] = GetParam();
    const std::unique_ptr<LinkUnderTest> link = linkCase.make();
    RawLink peer;
    ASSERT_TRUE(link->open(peer)) << "the link did not come up";
    ASSERT_TRUE(peer.sendAll(link->preamble() + questions(count)));
    peer.finishSending();

    TextCounter answers("ANSWER ");
    QByteArray last;
    qint64 got = 0;
    const bool closed = runUntil([&] {
        const QByteArray bytes = peer.take();
        got += answers.add(bytes);
        if (!bytes.isEmpty())
            last = bytes.right(40);
        return peer.closed();
    });
    EXPECT_TRUE(closed) << "the link never closed its side";
    EXPECT_EQ(got, count);
    EXPECT_TRUE(last.endsWith("ANSWER " + QByteArray::number(count) + "\r\n")) << last.data();
    EXPECT_TRUE(runUntil([&] { return link->ended(); }));
}

INSTANTIATE_TEST_SUITE_P(EveryLinkControl, PeerThatEndsItsSending,
                         testing::Combine(testing::ValuesIn(kCases), testing::Values(1, 2000)),
                         [](const testing::TestParamInfo<std::tuple<Case, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Asking" +
                                    std::to_string(std::get<1>(info.param));
                         });

// An answer made over many turns of the event loop (a long range of break lengths), its link
// held meanwhile, still reaches a peer that ended its sending, and the question after it is
// answered after it.
TEST(PeerThatEndsItsSending, GetsAnAnswerMadeOverManyTurnsAndTheNextInOrder) {
    uComm3 comm;
    comm.SetListenAddress(QHostAddress::LocalHost);
    comm.SetLocalPort(0);
    ASSERT_TRUE(comm.Listen());
    LineFramer framer;
    // The lines that came with the held one wait for its answer, as the network master keeps
    // them.
    QStringList kept;
    bool held = false;
    QObject::connect(&comm, &uComm3::DataArrival, [&](const QString& data, std::int32_t reference) {
        for (const LineFramer::Piece& line : framer.append(data)) {
            if (held) {
                kept.append(line.text);
            } else if (line.text != QLatin1String("Q1")) {
                comm.SendData(answerTo(line.text) + "\r\n", reference);
            } else {
                held = true;
                LinkChannel* channel = comm.Channel(reference);
                channel->HoldInput();
                auto turns = std::make_shared<int>(50);
                auto* later = new QTimer(&comm);
                QObject::connect(later, &QTimer::timeout, [=, &comm, &kept, &held] {
                    if (--*turns > 0)
                        return;
                    later->deleteLater();
                    comm.SendData(QStringLiteral("ANSWER 1\r\n"), reference);
                    held = false;
                    for (const QString& line : std::as_const(kept))
                        comm.SendData(answerTo(line) + "\r\n", reference);
                    kept.clear();
                    channel->ResumeInput();
                });
                later->start(0);
            }
        }
    });
    RawLink peer;
    ASSERT_TRUE(
        peer.connectTo("127.0.0.1", static_cast<quint16>(comm.ListeningPort()), kHalfCloseWaitMs));
    ASSERT_TRUE(peer.sendAll(questions(2)));
    peer.finishSending();
    QByteArray got;
    ASSERT_TRUE(runUntil([&] {
        got += peer.take();
        return peer.closed();
    }));
    EXPECT_EQ(got, "ANSWER 1\r\nANSWER 2\r\n");
}

// A peer that ends its sending and reads none of its answers is dropped after the stall time as
// any other, with what it sent: the end of its sending keeps nothing open for ever.
TEST(PeerThatEndsItsSending, AndReadsNothingIsDroppedAfterTheStallTime) {
    uComm3 comm;
    comm.SetListenAddress(QHostAddress::LocalHost);
    comm.SetLocalPort(0);
    comm.SetStallMs(300);
    ASSERT_TRUE(comm.Listen());
    QObject::connect(&comm, &uComm3::DataArrival, [&](const QString& data, std::int32_t reference) {
        comm.SendData(QString(QStringLiteral("ANSWER %1\r\n"))
                          .arg(QString(2000, 'a'))
                          .repeated(data.count('\n')),
                      reference);
    });
    QSignalSpy full(&comm, &uComm3::QueueFull);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    RawLink peer;
    ASSERT_TRUE(
        peer.connectTo("127.0.0.1", static_cast<quint16>(comm.ListeningPort()), kHalfCloseWaitMs));
    ASSERT_TRUE(peer.sendAll(questions(20000)));
    peer.finishSending();
    ASSERT_TRUE(runUntil([&] { return closed.size() == 1; }));
    ASSERT_EQ(full.size(), 1);
    EXPECT_GT(full[0][2].value<qint64>(), LinkChannel::kOutputLow);
}

} // namespace
