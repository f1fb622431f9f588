#pragma once

#include "LineFramer.h"
#include "LinkChannel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class LinkAttempt;
class LinkSocket;

// Client end of the control link: connects, introduces itself, asks for control and, once
// granted, carries protocol lines both ways. A connection that cannot be made is tried again
// after 1 s, doubling up to 30 s; a refused request is asked again after 5 s. The server is read
// only as fast as its lines are handled (LinkChannel); a server that ends its sending is answered
// to the end before the link closes.
class uNetControlClient : public QObject {
    Q_OBJECT
public:
    enum LinkState : std::int32_t {
        stDisconnected = 0,
        stConnecting = 1,
        stConnected = 2,
        stRequesting = 3,
        stControlling = 4,
    };
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30000;
    static constexpr int kRequestAgainMs = 5000;

    explicit uNetControlClient(QObject* parent = nullptr);
    ~uNetControlClient() override;

    std::int32_t State() const { return m_state; }

    // The two numbers are kept for callers that pass them; they select nothing here.
    void Connect(const QString& serverName, std::int32_t port, std::int32_t mode = 1,
                 std::int32_t option = 1, const QString& clientName = QString(),
                 const QString& clientDetail = QString());
    void Disconnect();
    // A protocol line to the server; only while controlling.
    bool SendMessage(const QString& text);
    // Asks for the server's status text (StatusReceived); false while not connected.
    bool RequestStatus();
    // Gives control back; the link stays connected.
    bool ReleaseControl();

signals:
    void StateChanged();
    void ControlGranted();
    void ControlLost(std::int32_t reason);
    void Disconnected();
    // An attempt ended without a connection (the server cannot be found or reached); the
    // reason as the system gives it. The client tries again by itself.
    void ConnectFailed(const QString& reason);
    void MessageReceived(const QString& text);
    void StatusReceived(const QString& text);
    // A line too long for the link was dropped; the server as "address:port".
    void LineDiscarded(const QString& server, const QString& head, qsizetype length);
    // The server ("address:port") had this much unsent and took nothing for the stall time: the
    // link was dropped (Disconnected follows).
    void Dropped(const QString& server, qint64 unsent);

private:
    void open();
    void setState(LinkState state);
    void attemptFailed(const QString& reason);
    void linkUp(LinkSocket* socket);
    void received(const QString& data);
    // The link has ended (the server has gone, or it was dropped): the owner is told.
    void linkGone();
    void handleLine(const QString& line);
    void sendLine(const QString& line);

    LinkState m_state = stDisconnected;
    QString m_server;
    quint16 m_port = 0;
    QString m_name;
    QString m_detail;
    bool m_wanted = false;
    int m_retryMs = kFirstRetryMs;
    QTimer m_retryTimer;
    QTimer m_requestTimer;
    // The connection while it is being made, and once it is up.
    QPointer<LinkAttempt> m_connecting;
    QPointer<LinkSocket> m_socket;
    QPointer<LinkChannel> m_channel;
    LineFramer m_framer;
};
