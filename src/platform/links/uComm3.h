#pragma once

#include "LinkChannel.h"
#include "PeerAllowList.h"

#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>

class LinkAttempt;
class LinkSocket;
class QIODevice;
class QSerialPort;
class QTcpServer;
class QTcpSocket;

// One link control: a TCP listener whose accepted connections are numbered, and one outgoing
// link, either a TCP client ("host:port") or a COM port (its number). Characters go out as
// given and come in without framing, one byte a character, each connection's in slices as its
// turn comes (LinkChannel): a connection is read only as fast as what it sent is handled. A peer
// that ends its sending is answered to the end before its connection closes.
//
// References: the outgoing link is 2, the n-th accepted connection n + 2 (the lowest free n is
// used again once its connection has closed), 0 every connection.
class uComm3 : public QObject {
    Q_OBJECT
public:
    static constexpr std::int32_t kAll = 0;
    static constexpr std::int32_t kOutgoing = 2;
    static constexpr std::int32_t kFirstIncoming = 3;

    explicit uComm3(QObject* parent = nullptr);
    ~uComm3() override;

    void SetDebugLevel(std::int32_t level) { m_debugLevel = level; }
    std::int32_t DebugLevel() const { return m_debugLevel; }

    // Connected peers: the accepted connections and the outgoing link when it is up.
    std::int16_t ConnectionCount() const;
    bool Listening() const;
    bool IsConnected() const;
    // The outgoing link is open, connecting or connected.
    bool IsOpen() const { return m_open; }

    // Port to listen on; 0 lets the system choose (ListeningPort then tells which).
    void SetLocalPort(std::int32_t port) { m_localPort = port; }
    std::int32_t LocalPort() const { return m_localPort; }
    std::int32_t ListeningPort() const;
    // Where Listen listens; by default the machine's listen address (LinkSettings).
    void SetListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    // Only these peers are accepted; a refused one is closed at once (ConnectionRefused).
    void SetAllowedPeers(const PeerAllowList& peers) { m_allowedPeers = peers; }

    const QString& RemoteAddress() const { return m_remoteAddress; }
    void SetRemoteAddress(const QString& address) { m_remoteAddress = address; }
    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both (taken as RTS/CTS).
    void SetHandshaking(std::int32_t mode) { m_handshaking = mode; }
    // "<baud>,<parity n|e|o|m|s>,<data bits>,<stop bits>", for example "9600,n,8,1".
    void SetCommSettings(const QString& settings) { m_commSettings = settings; }
    // This computer's address on the outgoing link, else the listen address, else its name.
    QString LocalAddress() const;
    // The last failure of Listen or Connect.
    const QString& LastError() const { return m_lastError; }

    // A lost or refused TCP client link is tried again after 1 s, then after twice the last
    // wait, up to 30 s; a link that comes up starts again at 1 s.
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30000;

    bool Listen();
    void StopListening();
    bool Connect();
    void CloseLink();
    // To the outgoing link (kOutgoing), one connection, or every connection (kAll) but leftOut.
    // False when no connection took the data.
    bool SendData(const QString& data, std::int32_t connection = kOutgoing,
                  std::int32_t leftOut = -1);
    // Hands what waits to be sent to the system now rather than when the event loop next runs.
    void Flush();
    void CloseConnection(std::int32_t reference);
    // How long a TCP peer with much waiting unsent may take nothing before it is dropped
    // (QueueFull); for the connections made from now on.
    void SetStallMs(qint64 ms) { m_stallMs = ms; }
    // The flow of a connected peer (kOutgoing or an accepted connection); nothing when it is not
    // connected.
    LinkChannel* Channel(std::int32_t reference) const { return channelOf(reference); }
    // What waits unsent to the connection; 0 when there is none.
    qint64 Unsent(std::int32_t reference) const;
    // Closes everything without further events.
    void Shutdown();

signals:
    void DataArrival(const QString& data, std::int32_t reference);
    void DataSent(const QString& data, std::int32_t reference);
    void CommError(std::int32_t number, const QString& description);
    void StateChanged();
    void LinkReset();
    void Connected();
    void Disconnected();
    void ConnectionAccepted(std::int16_t n, const QString& remoteAddress);
    void ConnectionClosed(std::int16_t n);
    void ConnectionRefused(const QString& remoteAddress);
    // A peer was gone before its connection was taken.
    void ConnectionGone();
    // A TCP peer ("address:port") had this much unsent and took nothing for the stall time: its
    // connection is closed, its queue dropped (the outgoing link is then tried again).
    void QueueFull(std::int32_t reference, const QString& peer, qint64 unsent);

private:
    void acceptPending();
    void incomingGone(std::int16_t n);
    void closeIncoming(std::int32_t reference, bool dropUnsent);
    int freeNumber() const;
    bool connectTcp();
    bool openSerial();
    void attemptFailed(const QString& reason);
    void outgoingUp(LinkSocket* socket);
    // The outgoing TCP link has ended (its peer has gone, or it was dropped): tried again.
    void outgoingGone();
    void scheduleRetry();
    bool writeTo(std::int32_t reference, const QByteArray& bytes);
    LinkChannel* channelOf(std::int32_t reference) const;
    LinkChannel* attach(QIODevice* device, std::int32_t reference);

    std::int32_t m_debugLevel = 0;
    std::int32_t m_localPort = 0;
    QHostAddress m_listenAddress;
    PeerAllowList m_allowedPeers;
    QString m_remoteAddress;
    std::int32_t m_handshaking = 0;
    QString m_commSettings = QStringLiteral("9600,n,8,1");
    QString m_lastError;
    bool m_open = false;
    int m_retryMs = kFirstRetryMs;
    qint64 m_stallMs = LinkChannel::kStallMs;
    QPointer<LinkChannel> m_outgoingChannel;
    QTimer m_retryTimer;
    QTcpServer* m_server = nullptr;
    // The outgoing TCP link while it is being made, and once it is up.
    QPointer<LinkAttempt> m_connecting;
    QPointer<LinkSocket> m_client;
    QPointer<QSerialPort> m_serial;
    struct Incoming {
        LinkSocket* socket = nullptr;
        LinkChannel* channel = nullptr;
    };
    QMap<std::int16_t, Incoming> m_incoming;
    // Numbers whose close is still to be reported, so that they are not handed out again yet.
    QSet<std::int16_t> m_closing;
};
