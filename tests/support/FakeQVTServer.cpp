/*
 * Plays the server end of the control link over local TCP for tests. Each accepted socket gets its
 * own framer, and every complete line goes to handle(), which answers the hello, request, release
 * and status words and records other lines only from the controlling client. At most one socket
 * holds control, kept in m_controller, which send() and endControl() write to.
 */
#include "FakeQVTServer.h"

#include "ControlLinkProtocol.h"

#include <QTest>

namespace P = ControlLinkProtocol;

FakeQVTServer::FakeQVTServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            // A framer per socket, kept alive by the read handler, so a line split across reads
            // from one client is joined without mixing in another client's bytes.
            auto framer = std::make_shared<LineFramer>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, framer] {
                for (const auto& piece : framer->append(QString::fromLatin1(socket->readAll())))
                    handle(socket, piece.text);
            });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Forgetting the socket and deleting it later keeps freed pointers out of
                // m_sockets; m_controller, a QPointer, clears itself once the deletion runs.
                m_sockets.removeAll(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeQVTServer::~FakeQVTServer() {
    // Cuts the sockets' signals to this object, so none reaches the lambdas capturing this while
    // its members are torn down.
    for (QTcpSocket* socket : m_sockets)
        socket->disconnect(this);
}

bool FakeQVTServer::start(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

bool FakeQVTServer::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

void FakeQVTServer::handle(QTcpSocket* socket, const QString& line) {
    const P::Line parsed = P::parse(line);
    if (parsed.word.isEmpty()) {
        if (socket == m_controller) {
            m_lines.append(line);
            emit lineReceived(line);
        }
        return;
    }
    if (parsed.word == QLatin1String(P::kHello)) {
        m_clientName = parsed.fields.value(0);
        m_clientDetail = parsed.fields.value(1);
    } else if (parsed.word == QLatin1String(P::kRequest)) {
        ++m_requests;
        // A client already in control is granted again; any other is refused while control is
        // held, and every request is refused after setGrantControl(false).
        if (m_grant && (!m_controller || m_controller == socket)) {
            m_controller = socket;
            socket->write("!GRANTED\r\n");
        } else {
            socket->write("!DENIED busy\r\n");
        }
    } else if (parsed.word == QLatin1String(P::kRelease)) {
        if (socket == m_controller)
            m_controller = nullptr;
    } else if (parsed.word == QLatin1String(P::kStatus)) {
        socket->write(
            (P::make(P::kStatus, {QStringLiteral("-Fake QVT server")}) + "\r\n").toLatin1());
    }
}

void FakeQVTServer::send(const QString& line) {
    if (m_controller)
        m_controller->write((line + QStringLiteral("\r\n")).toLatin1());
}

void FakeQVTServer::endControl() {
    if (!m_controller)
        return;
    m_controller->write("!ENDED\r\n");
    m_controller = nullptr;
}

void FakeQVTServer::dropClients() {
    m_controller = nullptr;
    // Iterates a copy, since disconnectFromHost may emit disconnected at once and that handler
    // removes the socket from m_sockets.
    const auto sockets = m_sockets;
    for (QTcpSocket* socket : sockets)
        socket->disconnectFromHost();
}
