/*
 * Implements the loopback HTTP server. start launches the thread and blocks on a semaphore until
 * run has tried to bind a port. Answers set from the test's thread are read under a mutex by the
 * server thread. Each connection gets one reply, chosen by the path in its request line, after
 * which the connection is closed. The destructor stops the thread's event loop and waits for it.
 */
#include "LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Reason phrase for the status line; unlisted codes get a generic word.
QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() = default;

LoopbackHttpServer::~LoopbackHttpServer() {
    quit();
    // quit must come first or exec never returns; the bounded wait keeps a stuck thread from
    // holding teardown forever.
    wait(10000);
}

quint16 LoopbackHttpServer::start() {
    QThread::start();
    // run releases the semaphore whether or not listen succeeded, so a failed bind returns m_port
    // still 0.
    if (!m_ready.tryAcquire(1, 10000))
        return 0;
    return m_port;
}

void LoopbackHttpServer::setAnswer(const QByteArray& path, const Answer& answer) {
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

QString LoopbackHttpServer::url(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port.load()) +
           QString::fromLatin1(path);
}

LoopbackHttpServer::Answer LoopbackHttpServer::answerFor(const QByteArray& path) {
    QMutexLocker lock(&m_mutex);
    // Unknown paths get a 404 whose short body is sent whole.
    return m_answers.value(path, Answer{404, "no such path", -1});
}

void LoopbackHttpServer::run() {
    QTcpServer server;
    if (server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
        m_port = server.serverPort();
    // Released only after m_port is set, so start reads the bound port.
    m_ready.release();
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            // Shared across readyRead calls because a request may arrive in pieces; no reply is
            // sent until the blank line ending the headers has arrived.
            auto request = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                request->append(socket->readAll());
                if (!request->contains("\r\n\r\n"))
                    return;
                // The path is the second space-separated word, e.g. "GET /file HTTP/1.1" gives
                // "/file".
                const QByteArray path = request->split(' ').value(1);
                const Answer answer = answerFor(path);
                // Content-Length always announces the full body, so with cutAfter set the client
                // sees a transfer that ends early.
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                                   reason(answer.status) +
                                   "\r\nContent-Length: " + QByteArray::number(answer.body.size()) +
                                   "\r\nConnection: close\r\n\r\n";
                reply += answer.cutAfter < 0 ? answer.body : answer.body.left(answer.cutAfter);
                socket->write(reply);
                socket->disconnectFromHost();
            });
        }
    });
    // The server and its sockets live on this thread's stack and are served by its event loop
    // until quit.
    exec();
}
