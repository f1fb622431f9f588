#pragma once

#include "INetControlClientInfo.h"
#include "LineFramer.h"
#include "LinkChannel.h"
#include "PeerAllowList.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class LinkSocket;
class QTcpServer;

// Server end of the control link: clients connect, introduce themselves and ask for control;
// one client at a time holds it, and only its protocol lines are passed on. Each client is read
// only as fast as its lines are handled (LinkChannel); a client that ends its sending is
// answered to the end before it is let go.
class uNetControlServer : public QObject {
    Q_OBJECT
public:
    static constexpr std::int32_t kListening = 1;
    static constexpr std::int32_t kControlled = 2;

    explicit uNetControlServer(QObject* parent = nullptr);
    ~uNetControlServer() override;

    std::int32_t State() const;
    // The client that holds control; nothing when none.
    const INetControlClientInfo* ControllingClient() const;
    // The flow of the client that holds control; nothing when none.
    LinkChannel* ControllingChannel() const;
    std::int32_t ConnectedClients() const { return static_cast<std::int32_t>(m_clients.size()); }
    const QString& LastError() const { return m_lastError; }
    std::int32_t ListeningPort() const;

    void SetListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    void SetAllowedPeers(const PeerAllowList& peers) { m_allowedPeers = peers; }
    // How long a client with much waiting unsent may take nothing before it is dropped; for the
    // clients that connect from now on.
    void SetStallMs(qint64 ms) { m_stallMs = ms; }

    // Port 0 lets the system choose.
    bool StartServer(std::int32_t port);
    void StopListening();
    // Ends control (ControlEnded) and closes every client.
    void DisconnectClients();
    // One protocol line to the controlling client; false when none holds control.
    bool SendMessage(const QString& text);

signals:
    void ControlGranted(const INetControlClientInfo* client);
    void ControlDenied(const INetControlClientInfo* client);
    void ControlEnded(const INetControlClientInfo* client);
    void MessageReceived(const QString& text);
    // The receiver fills the text.
    void StatusRequest(QString* text);
    void ConnectionRefused(const QString& remoteAddress);
    // A peer was gone before its connection was taken.
    void ConnectionGone();
    // A line of a client ("address:port") too long for the link was dropped.
    void LineDiscarded(const QString& client, const QString& head, qsizetype length);
    // A client ("address:port") had this much unsent and took nothing for the stall time: it
    // was closed, its queue dropped.
    void ClientDropped(const QString& client, qint64 unsent);

private:
    struct Client {
        LinkSocket* socket = nullptr;
        LinkChannel* channel = nullptr;
        LineFramer framer;
        INetControlClientInfo info;
    };

    void acceptPending();
    void received(Client* client, const QString& data);
    bool isClient(const Client* client) const;
    void handleLine(Client* client, const QString& line);
    void endControl(bool tellClient);
    void dropClient(Client* client, bool dropUnsent = false);
    static void sendLine(const Client* client, const QString& line);

    QHostAddress m_listenAddress;
    PeerAllowList m_allowedPeers;
    QTcpServer* m_server = nullptr;
    QList<std::shared_ptr<Client>> m_clients;
    Client* m_controlling = nullptr;
    QString m_lastError;
    qint64 m_stallMs = LinkChannel::kStallMs;
};
