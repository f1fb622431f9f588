#pragma once

#include "IGeneralUtility.h"
#include "LineFramer.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"
#include "frmNetworkMaster.h"
#include "uComm3.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <sys/socket.h>

inline bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

// One network computer: its splits (no profile loaded) and its network master window,
// listening on 127.0.0.1 on a port of the system's choice.
struct Node {
    explicit Node(const QString& guid) {
        splits.Settings().SetGUID(guid);
        master.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
        master.SetNetworkPort(0);
        cSplits::Links links;
        links.NetworkMaster = &master;
        splits.SetLinks(links);
    }
    cNetworkControl& settings() { return splits.Settings().NetworkControl(); }
    quint16 port() const { return static_cast<quint16>(master.RemoteLink().ListeningPort()); }
    void acceptSlaves() {
        settings().SetAllowSlaveConnections(true);
        master.InitialiseNetworkSockets(true);
    }
    void followMaster(quint16 masterPort, bool acceptSlavesToo = false) {
        settings().SetMasterMode(nmTavrinNetwork);
        settings().SetMasterAddress(QStringLiteral("127.0.0.1"));
        settings().SetAllowSlaveConnections(acceptSlavesToo);
        master.SetMasterPort(masterPort);
        master.InitialiseNetworkSockets(true);
    }

    cSplits splits;
    frmNetworkMaster master{&splits};
};

// A peer on raw sockets: a slave that connects to a node, or the master a node connects to.
class RawPeer {
public:
    // As a slave of the node on that port.
    bool connectTo(quint16 port) {
        m_socket = std::make_unique<QTcpSocket>();
        attach();
        m_socket->connectToHost(QHostAddress::LocalHost, port);
        return waitFor([this] { return m_socket->state() == QAbstractSocket::ConnectedState; });
    }
    // As the master: listens and takes the node's connection.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 listeningPort() const { return m_server.serverPort(); }
    bool acceptNode() {
        if (!waitFor([this] { return m_server.hasPendingConnections(); }))
            return false;
        m_socket.reset(m_server.nextPendingConnection());
        m_socket->setParent(nullptr);
        attach();
        return true;
    }

    void send(const QString& line) { sendRaw((line + "\r\n").toLatin1()); }
    void sendRaw(const QByteArray& bytes) {
        m_socket->write(bytes);
        m_socket->flush();
    }
    void greet(const QString& appName, const QString& guid) {
        send(QStringLiteral("+Connected AppName=\"%1\" Version=\"3.0.1\" GUID=\"%2\"")
                 .arg(appName, guid));
    }
    void close() { m_socket->disconnectFromHost(); }
    // Drops the connection with a reset, as a peer that restarts does.
    void reset() {
        const linger hard{1, 0};
        ::setsockopt(static_cast<int>(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                     sizeof hard);
        m_socket->abort();
    }
    // This end as the node sees it: "address:port".
    QString localAddressText() const {
        return m_socket->localAddress().toString() + QLatin1Char(':') +
               QString::number(m_socket->localPort());
    }
    bool isConnected() const {
        return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
    }

    QStringList& lines() { return m_lines; }
    bool waitForLine(const QString& line, int timeoutMs = 10000) {
        return waitFor([&] { return m_lines.contains(line); }, timeoutMs);
    }
    // Reads this socket alone, without running the event loop: the node gets no turn meanwhile,
    // so only what it has already handed to the system arrives.
    bool readLineWithoutEventLoop(const QString& line, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_lines.contains(line)) {
            if (!m_socket->waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return true;
    }
    // Lines received that begin with the text.
    QStringList linesStartingWith(const QString& start) const {
        QStringList out;
        for (const QString& line : m_lines)
            if (line.startsWith(start))
                out.append(line);
        return out;
    }

private:
    void attach() {
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] {
            for (const auto& piece : m_framer.append(QString::fromLatin1(m_socket->readAll())))
                m_lines.append(piece.text);
        });
    }

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_socket;
    LineFramer m_framer;
    QStringList m_lines;
};

// The node's network master window follows the raw peer as its master over loopback and listens
// for slaves on a port of the system's choice. False when the link did not come up.
inline bool followRawMaster(frmNetworkMaster& master, cNetworkControl& links, RawPeer& up) {
    if (!up.listen())
        return false;
    links.SetMasterMode(nmTavrinNetwork);
    links.SetMasterAddress(QStringLiteral("127.0.0.1"));
    master.RemoteLink().SetListenAddress(QHostAddress::LocalHost);
    master.SetNetworkPort(0);
    master.SetMasterPort(up.listeningPort());
    return master.InitialiseNetworkSockets(true) && up.acceptNode() &&
           waitFor([&] { return master.HasMaster(); });
}

// Runs the event loop until the node has handled what a peer sent: a ping goes through the
// same connection and its answer comes back after everything sent before it.
inline bool settle(RawPeer& peer) {
    const int before = static_cast<int>(peer.lines().count("*"));
    peer.send("?");
    return waitFor([&] { return peer.lines().count("*") > before; });
}
