#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QIODevice>

class QSocketNotifier;
class QTcpSocket;

// A connected TCP socket that lives on after its peer has ended its sending: a peer that sends
// its lines and shuts its side still gets every answer, and this end closes once they have
// gone. Only a reset or an error ends it at once. QTcpSocket closes the whole socket as soon as
// it reads the peer's end, so the links take each socket over from it once it is connected.
//
// Reading is unbuffered: what the reader does not take stays in the system, whose window then
// holds the sender back. What is written waits here until the system takes it (flush, or when
// the event loop finds the socket writable).
class LinkSocket : public QIODevice {
    Q_OBJECT
public:
    enum class State {
        Connected,    // both ways
        PeerFinished, // the peer sends nothing more; this end still sends
        Closing,      // this end closes once what waits has gone
        Closed,
    };

    // Takes over a connected socket: what it had read comes first, and the socket itself is
    // let go (deleted later, without a signal). Nothing when its descriptor cannot be taken.
    static LinkSocket* TakeOver(QTcpSocket* socket, QObject* parent);
    // Takes a connected descriptor that nothing else holds.
    LinkSocket(int descriptor, QObject* parent);
    ~LinkSocket() override;

    State state() const { return m_state; }
    // What is written can still reach the peer.
    bool CanSend() const { return m_state == State::Connected || m_state == State::PeerFinished; }
    const QHostAddress& peerAddress() const { return m_peerAddress; }
    quint16 peerPort() const { return m_peerPort; }
    const QHostAddress& localAddress() const { return m_localAddress; }
    quint16 localPort() const { return m_localPort; }
    // What the system holds unsent; -1 once closed.
    qint64 SystemUnsent() const;
    // What arrives from now on is told by readyRead: nothing carried over waits unannounced and
    // no earlier readyRead has been left unread.
    bool ReportsReadable() const;
    // Lines go out at once rather than behind the acknowledgement of the last.
    void SetLowDelay();

    // Hands what waits to the system, as much as it takes now.
    bool flush();
    // Reads nothing more and closes once what waits has gone (disconnected follows).
    void disconnectFromHost();
    // Closes now, dropping what waits; no signal follows.
    void abort();
    // Lets the socket go: closed now, dropping what waits, or once what waits has gone; deleted
    // once closed. No signal reaches the caller any more.
    void Release(bool dropWaiting, QObject* caller);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    void close() override;

signals:
    // The connection is over: the peer reset it, it failed, or this end's close is done.
    // (readChannelFinished says that the peer has ended its sending.)
    void disconnected();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void readable();
    void sendWaiting();
    // Reset or failed: closes now, and says so from the event loop.
    void fail(int error);
    void closeDescriptor();

    int m_descriptor = -1;
    State m_state = State::Connected;
    QByteArray m_carried;
    QByteArray m_output;
    qsizetype m_sent = 0;
    bool m_inBytesWritten = false;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QHostAddress m_peerAddress;
    quint16 m_peerPort = 0;
    QHostAddress m_localAddress;
    quint16 m_localPort = 0;
};
