#include "Clock.h"
#include "EventLoopWait.h"
#include "LinkChannel.h"
#include "ThreadHandOff.h"
#include "uComm3.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

constexpr int kWait = 20000;

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kWait) {
    return RunEventLoopUntil(condition, timeoutMs);
}

QByteArray linesOf(int count, const QByteArray& text) {
    QByteArray bytes;
    bytes.reserve(count * (text.size() + 12));
    for (int i = 0; i < count; ++i)
        bytes += text + QByteArray::number(i) + "\r\n";
    return bytes;
}

// An answer of 200 characters to each line of the data.
QString answersTo(const QString& data) {
    return QString(QStringLiteral("ANSWER %1\r\n"))
        .arg(QString(200, 'a'))
        .repeated(data.count('\n'));
}

// Runs the event loop until the handler has taken nothing more for a while.
bool waitUntilStill(const qint64& handed) {
    qint64 last = -1;
    return waitFor([&] {
        const bool still = handed == last;
        last = handed;
        waitFor([] { return false; }, 200);
        return still && handed > 0;
    });
}

// A peer on a plain socket: takes what comes while it reads, or lets it wait in the system.
class Peer {
public:
    explicit Peer(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            // All of it: what is left in the socket's buffer would signal no more.
            if (reading)
                received += socket.readAll();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Takes nothing more: what is sent to it waits in the system, then in the link.
    void stopReading() {
        reading = false;
        socket.setReadBufferSize(1);
    }
    void startReading() {
        reading = true;
        socket.setReadBufferSize(0);
        received += socket.readAll();
    }

    QTcpSocket socket;
    QByteArray received;
    bool reading = true;
};

// A listener whose owner does what a test asks with each slice it is handed.
class Flow : public testing::Test {
protected:
    void SetUp() override {
        comm.SetListenAddress(QHostAddress::LocalHost);
        comm.SetLocalPort(0);
        ASSERT_TRUE(comm.Listen());
        QObject::connect(&comm, &uComm3::DataArrival,
                         [this](const QString& data, std::int32_t reference) {
                             if (handle)
                                 handle(data, reference);
                         });
    }

    // A peer whose connection has been taken, as reference 3, 4, ... in order.
    std::unique_ptr<Peer> connectPeer() {
        QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
        auto peer = std::make_unique<Peer>(static_cast<quint16>(comm.ListeningPort()));
        EXPECT_TRUE(waitFor([&] { return accepted.size() == 1; }));
        return peer;
    }

    uComm3 comm;
    std::function<void(const QString&, std::int32_t)> handle;
};

// What one peer sends is passed on to another that reads nothing: once that one's queue is past
// its cap, the sender is read no further (its bytes wait in its own system, not in the link);
// when the receiver reads again, every line arrives, in order.
TEST_F(Flow, AConnectionWhoseLinesGoToAFullPeerIsReadNoFurther) {
    auto sender = connectPeer();
    auto receiver = connectPeer();
    receiver->stopReading();
    qint64 handed = 0;
    handle = [&](const QString& data, std::int32_t reference) {
        if (reference != 3)
            return;
        handed += data.size();
        comm.SendData(data, 4);
    };
    const QByteArray flood = linesOf(600000, "PASSED ON "); // about 10 MB
    sender->socket.write(flood);

    // Nothing moves any more: the receiver's queue is at its cap, the sender is held back.
    ASSERT_TRUE(waitUntilStill(handed));
    // The link holds no more than its marks of the sender's; the rest waits in the systems.
    EXPECT_LT(handed + LinkChannel::kInputHigh + LinkChannel::kDeviceBuffer, flood.size())
        << handed;
    EXPECT_LE(comm.Unsent(4), LinkChannel::kOutputCap + LinkChannel::kSliceBytes);

    receiver->startReading();
    ASSERT_TRUE(waitFor([&] { return receiver->received.size() == flood.size(); }, 60000))
        << receiver->received.size() << " of " << flood.size();
    EXPECT_EQ(receiver->received, flood);
}

// A peer that asks and never reads its answers: its own input waits while they pile up, so the
// link holds no more than its mark; once it reads, every question has its answer.
TEST_F(Flow, APeerThatDoesNotReadItsAnswersIsReadNoFurther) {
    auto asker = connectPeer();
    asker->stopReading();
    qint64 questions = 0;
    handle = [&](const QString& data, std::int32_t reference) {
        questions += data.count('\n');
        comm.SendData(answersTo(data), reference);
    };
    constexpr int kQuestions = 60000;
    asker->socket.write(linesOf(kQuestions, "?"));
    ASSERT_TRUE(waitUntilStill(questions));
    EXPECT_LT(questions, kQuestions);
    EXPECT_LE(comm.Unsent(3), LinkChannel::kOutputHigh + 300 * LinkChannel::kSliceBytes);

    asker->startReading();
    ASSERT_TRUE(waitFor([&] { return questions == kQuestions; }, 60000)) << questions;
    EXPECT_TRUE(waitFor([&] { return asker->received.size() == kQuestions * 209; }, 60000));
}

// Two connections with input are served in turn, a slice each: a line of one is handled long
// before the other's flood is through.
TEST_F(Flow, AFloodDelaysAnotherConnectionByNoMoreThanASlice) {
    auto flooding = connectPeer();
    auto asking = connectPeer();
    constexpr int kLines = 100000;
    int flooded = 0;
    int floodedBeforeTheQuestion = -1;
    handle = [&](const QString& data, std::int32_t reference) {
        if (reference == 3) {
            const int lines = static_cast<int>(data.count('\n'));
            flooded += lines;
            // Each line costs the handler something, as a real one does: the flood outlasts the
            // few turns of the event loop that the question takes to arrive.
            QElapsedTimer work;
            work.start();
            while (work.nsecsElapsed() < 5000 * lines) {
            }
        } else if (data.contains(QStringLiteral("QUESTION"))) {
            floodedBeforeTheQuestion = flooded;
        }
    };
    flooding->socket.write(linesOf(kLines, "FLOOD "));
    ASSERT_TRUE(waitFor([&] { return flooded > 0; }));
    asking->socket.write("QUESTION\r\n");
    ASSERT_TRUE(waitFor([&] { return floodedBeforeTheQuestion >= 0; }));
    EXPECT_LT(floodedBeforeTheQuestion, kLines / 2);
    EXPECT_TRUE(waitFor([&] { return flooded == kLines; }, 60000));
}

// What a peer sent before it closed is handed on, all of it, before the close is reported.
TEST_F(Flow, WhatAPeerSentBeforeItWentIsHandledBeforeItsClose) {
    auto peer = connectPeer();
    QByteArray handed;
    bool closedBeforeTheEnd = false;
    const QByteArray sent = linesOf(100000, "LAST WORDS ");
    handle = [&](const QString& data, std::int32_t) { handed += data.toLatin1(); };
    QObject::connect(&comm, &uComm3::ConnectionClosed,
                     [&] { closedBeforeTheEnd = handed.size() < sent.size(); });
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    peer->socket.write(sent);
    peer->socket.disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(closedBeforeTheEnd);
    EXPECT_EQ(handed, sent);
}

// A peer that asks, reads none of its answers and then closes: what the link had taken of its
// questions is handled, and the close is reported at once, not after the stall time as if the
// peer were still there taking nothing.
TEST_F(Flow, APeerThatClosesWithMuchWaitingForItIsLetGoAtOnceAndItsLinesAreHandled) {
    comm.SetStallMs(60000);
    auto asker = connectPeer();
    asker->stopReading();
    qint64 handed = 0;
    handle = [&](const QString& data, std::int32_t reference) {
        handed += data.size();
        comm.SendData(answersTo(data), reference);
    };
    asker->socket.write(linesOf(60000, "?"));
    ASSERT_TRUE(waitUntilStill(handed));
    const LinkChannel* channel = comm.Channel(3);
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->IsFull());
    const qint64 taken = handed + channel->Waiting();
    ASSERT_GT(channel->Waiting(), 0);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    QSignalSpy full(&comm, &uComm3::QueueFull);

    asker->socket.abort();
    EXPECT_TRUE(waitFor([&] { return closed.size() == 1; }, 1000));
    EXPECT_GE(handed, taken);
    EXPECT_EQ(full.size(), 0);
    EXPECT_EQ(comm.ConnectionCount(), 0);
}

// A connection that goes while the handler of its line runs an event loop (a macro's WAIT) keeps
// its number until that line is done, so that a connection taken meanwhile gets another number
// and hears nothing of the first one's.
TEST_F(Flow, AConnectionThatGoesWhileItsLineIsAtWorkKeepsItsNumberUntilTheLineIsDone) {
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);
    auto first = connectPeer();
    std::unique_ptr<Peer> second;
    bool closedWhileAtWork = true;
    handle = [&](const QString&, std::int32_t reference) {
        if (reference != 3 || second)
            return;
        first->socket.disconnectFromHost();
        ASSERT_TRUE(waitFor([&] {
            const LinkChannel* channel = comm.Channel(3);
            return channel && channel->PeerFinished();
        }));
        second = std::make_unique<Peer>(static_cast<quint16>(comm.ListeningPort()));
        ASSERT_TRUE(waitFor([&] { return accepted.size() == 2; }));
        closedWhileAtWork = !closed.isEmpty();
        comm.SendData("+Success\r\n", reference);
    };
    first->socket.write("WAIT 1\r\n");
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_FALSE(closedWhileAtWork);
    EXPECT_EQ(closed[0][0].value<std::int16_t>(), 1);
    EXPECT_EQ(accepted[1][0].value<std::int16_t>(), 2);
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(second->received.isEmpty()) << second->received.constData();
}

// A link the program opened, to a peer that sends on and reads nothing: it is dropped after the
// stall time, opened again after the first wait of its retries, and carries lines again.
TEST(OpenedLink, DroppedAsStalledItIsOpenedAgainAtItsFirstRetryAndWorks) {
    QTcpServer far;
    ASSERT_TRUE(far.listen(QHostAddress::LocalHost, 0));
    uComm3 comm;
    comm.SetStallMs(300);
    QObject::connect(&comm, &uComm3::DataArrival, [&](const QString& data, std::int32_t reference) {
        comm.SendData(answersTo(data), reference);
    });
    QSignalSpy full(&comm, &uComm3::QueueFull);
    QSignalSpy disconnected(&comm, &uComm3::Disconnected);
    comm.SetRemoteAddress(QStringLiteral("127.0.0.1:%1").arg(far.serverPort()));
    ASSERT_TRUE(comm.Connect());
    ASSERT_TRUE(waitFor([&] { return far.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> flooder(far.nextPendingConnection());
    flooder->setReadBufferSize(1);
    flooder->write(linesOf(400000, "QUESTION "));

    ASSERT_TRUE(waitFor([&] { return full.size() == 1; }));
    QElapsedTimer sinceTheDrop;
    sinceTheDrop.start();
    EXPECT_EQ(full[0][0].value<std::int32_t>(), uComm3::kOutgoing);
    EXPECT_EQ(full[0][1].toString(), QStringLiteral("127.0.0.1:%1").arg(far.serverPort()));
    EXPECT_GT(full[0][2].value<qint64>(), LinkChannel::kOutputLow);
    ASSERT_TRUE(waitFor([&] { return far.hasPendingConnections(); }));
    EXPECT_LT(sinceTheDrop.elapsed(), uComm3::kFirstRetryMs + 1000);
    EXPECT_EQ(disconnected.size(), 1);
    EXPECT_EQ(full.size(), 1);

    std::unique_ptr<QTcpSocket> again(far.nextPendingConnection());
    again->write("QUESTION\r\n");
    QByteArray answer;
    EXPECT_TRUE(waitFor([&] {
        answer += again->readAll();
        return answer.endsWith("\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("ANSWER aaa")) << answer.left(40).constData();
}

// A peer in a thread of its own, as a program elsewhere is: it takes at its own pace, a slice
// every 10 ms, however long the link's thread is held, and then all there is once told to.
class PacedPeer : public QThread {
public:
    explicit PacedPeer(quint16 port) : m_port(port) {}
    ~PacedPeer() override {
        quit();
        wait();
        ThreadHandOff::Acquired(this);
    }
    void readAll() { m_paced = false; }
    qint64 received() const { return m_received; }

protected:
    void run() override {
        QTcpSocket socket;
        socket.setReadBufferSize(kSlice);
        QTimer pace;
        QObject::connect(&pace, &QTimer::timeout, [&] {
            if (m_paced) {
                m_received += socket.read(kSlice).size();
                return;
            }
            socket.setReadBufferSize(0);
            m_received += socket.readAll().size();
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
            if (!m_paced)
                m_received += socket.readAll().size();
        });
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        pace.start(10);
        exec();
        // Qt's wait for the thread's end is out of the checker's sight.
        ThreadHandOff::Released(this);
    }

private:
    static constexpr qint64 kSlice = 64 * 1024;
    quint16 m_port;
    std::atomic<bool> m_paced{true};
    std::atomic<qint64> m_received{0};
};

// A peer whose queue stays past the mark and that takes nothing is let go after the stall time,
// once; one that reads at its own pace is kept however long its queue stays full (past the mark
// and never down to the low one). The stall time passes on the test's clock, a step at a time
// once the slow reader has taken something, so that a busy machine delaying either peer's thread
// changes nothing.
TEST_F(Flow, APeerThatTakesNothingIsDroppedOnceAndASlowReaderIsKept) {
    constexpr qint64 kStallMs = 300;
    constexpr qint64 kStepMs = 100;
    Clock::setManual(QDateTime::currentDateTime());
    comm.SetStallMs(kStallMs);
    auto sleeper = connectPeer();
    sleeper->stopReading();
    QSignalSpy accepted(&comm, &uComm3::ConnectionAccepted);
    PacedPeer slow(static_cast<quint16>(comm.ListeningPort()));
    slow.start();
    ASSERT_TRUE(waitFor([&] { return accepted.size() == 1; }));
    QSignalSpy full(&comm, &uComm3::QueueFull);
    QSignalSpy closed(&comm, &uComm3::ConnectionClosed);

    const QString chunk = QString(QStringLiteral("%1\r\n")).arg(QString(1022, 'x')).repeated(64);
    qint64 sent = 0;
    qint64 longestFullMs = 0;
    qint64 fullMs = 0;
    for (int step = 0; step < 600 && (closed.isEmpty() || longestFullMs <= 2 * kStallMs); ++step) {
        while (comm.Unsent(4) < 2 * LinkChannel::kOutputHigh) {
            comm.SendData(chunk, uComm3::kAll);
            sent += chunk.size();
        }
        const qint64 toppedUp = comm.Unsent(4);
        ASSERT_TRUE(waitFor([&] { return comm.Unsent(4) < toppedUp; }))
            << "the slow reader took nothing";
        fullMs = comm.Unsent(4) > LinkChannel::kOutputLow ? fullMs + kStepMs : 0;
        longestFullMs = std::max(longestFullMs, fullMs);
        Clock::advance(kStepMs);
        QCoreApplication::processEvents();
        ASSERT_LE(closed.size(), 1);
    }
    EXPECT_GT(longestFullMs, 2 * kStallMs);
    ASSERT_EQ(full.size(), 1);
    EXPECT_EQ(full[0][0].value<std::int32_t>(), 3);
    EXPECT_EQ(full[0][1].toString(),
              QStringLiteral("127.0.0.1:%1").arg(sleeper->socket.localPort()));
    EXPECT_GT(full[0][2].value<qint64>(), LinkChannel::kOutputHigh);
    ASSERT_TRUE(waitFor([&] { return closed.size() == 1; }));
    EXPECT_EQ(closed[0][0].value<std::int16_t>(), 1);

    slow.readAll();
    EXPECT_TRUE(waitFor([&] { return slow.received() == sent; }, 60000))
        << slow.received() << " of " << sent;
    EXPECT_EQ(full.size(), 1);
    EXPECT_EQ(comm.ConnectionCount(), 1);
}

} // namespace
