/*
 * Plays the client side of the control link over a raw TCP socket. Incoming bytes go through a
 * line framer and each whole line through handle(), which updates the grant, denial, ending and
 * status counters or keeps the line. Outgoing lines get CRLF and go out as Latin-1. The waiting
 * helpers spin the event loop through QTest::qWaitFor, so the socket's signals are delivered while
 * they wait.
 */
#include "FakePlayoutClient.h"

#include "ControlLinkProtocol.h"

#include <QTest>

#include <sys/socket.h>

namespace P = ControlLinkProtocol;

FakePlayoutClient::FakePlayoutClient(QObject* parent) : QObject(parent) {
    // As the control link's own client: each line leaves at once, not once the one before it
    // has been acknowledged.
    connect(&m_socket, &QTcpSocket::connected, this,
            [this] { m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] {
        // Reads can split or join lines; the framer gives back only whole lines and holds the rest
        // for the next read.
        for (const auto& piece : m_framer.append(QString::fromLatin1(m_socket.readAll())))
            handle(piece.text);
    });
}

bool FakePlayoutClient::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

bool FakePlayoutClient::connectTo(const QString& host, quint16 port, int timeoutMs) {
    m_socket.connectToHost(host, port);
    return waitFor([this] { return isConnected(); }, timeoutMs);
}

bool FakePlayoutClient::connectAsSoonAsListening(const QString& host, quint16 port, int timeoutMs) {
    // Every failed try, such as a refused connection, queues a new connectToHost, so it runs after
    // the socket has finished handling the error.
    const QMetaObject::Connection again =
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this, host, port] {
            QMetaObject::invokeMethod(
                this, [this, host, port] { m_socket.connectToHost(host, port); },
                Qt::QueuedConnection);
        });
    const bool connected = connectTo(host, port, timeoutMs);
    // Once the wait ends, later errors no longer start new tries.
    disconnect(again);
    return connected;
}

bool FakePlayoutClient::takeControlOf(const QString& host, quint16 port, int timeoutMs) {
    if (!connectAsSoonAsListening(host, port, timeoutMs))
        return false;
    hello(QStringLiteral("Play-out"), QStringLiteral("Studio"));
    requestControl();
    // Waits on m_granted, which handle() sets when a granted line arrives.
    return waitFor([this] { return m_granted; }, timeoutMs);
}

void FakePlayoutClient::hello(const QString& name, const QString& detail) {
    send(P::make(P::kHello, {name, detail}));
}

void FakePlayoutClient::requestControl() {
    send(P::make(P::kRequest));
}

void FakePlayoutClient::releaseControl() {
    // Cleared at once, without waiting for the server's answer.
    m_granted = false;
    send(P::make(P::kRelease));
}

void FakePlayoutClient::askStatus() {
    send(P::make(P::kStatus));
}

void FakePlayoutClient::send(const QString& line) {
    m_socket.write((line + QStringLiteral("\r\n")).toLatin1());
}

void FakePlayoutClient::sendRaw(const QByteArray& bytes) {
    m_socket.write(bytes);
}

void FakePlayoutClient::disconnectFromServer() {
    m_socket.disconnectFromHost();
}

void FakePlayoutClient::reset() {
    // Lingering on with a zero timeout makes the close send a reset instead of an orderly end.
    const linger hard{1, 0};
    ::setsockopt(static_cast<int>(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                 sizeof hard);
    m_socket.abort();
}

void FakePlayoutClient::handle(const QString& line) {
    const P::Line parsed = P::parse(line);
    if (parsed.word == QLatin1String(P::kGranted)) {
        m_granted = true;
    } else if (parsed.word == QLatin1String(P::kDenied)) {
        ++m_denials;
    } else if (parsed.word == QLatin1String(P::kEnded)) {
        m_granted = false;
        ++m_endings;
    } else if (parsed.word == QLatin1String(P::kStatus)) {
        // The status text is the first field, or empty when the line has none.
        m_status = parsed.fields.value(0);
        ++m_statusAnswers;
    } else {
        // Every other word, known or not, is kept whole in order for tests to read.
        m_lines.append(line);
    }
}
