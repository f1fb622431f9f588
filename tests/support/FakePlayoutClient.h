#pragma once

#include "LineFramer.h"

#include <QObject>
#include <QStringList>
#include <QTcpSocket>

// The play-out system's end of its control link to the network program, for tests: raw
// socket, every step by hand.
class FakePlayoutClient : public QObject {
    Q_OBJECT
public:
    explicit FakePlayoutClient(QObject* parent = nullptr);

    // Connects and waits until the link is up.
    bool connectTo(const QString& host, quint16 port, int timeoutMs = 10000);
    // Tries again as soon as a try is refused, until the link is up: a program still starting
    // is reached the moment it listens.
    bool connectAsSoonAsListening(const QString& host, quint16 port, int timeoutMs);
    // As the studio's play-out system: connects as soon as the program listens, says hello and
    // waits until it is granted control.
    bool takeControlOf(const QString& host, quint16 port, int timeoutMs);
    void hello(const QString& name, const QString& detail);
    void requestControl();
    void releaseControl();
    void askStatus();
    // A protocol line.
    void send(const QString& line);
    // Raw characters, for framing tests.
    void sendRaw(const QByteArray& bytes);
    void disconnectFromServer();
    // Drops the link with a reset, as a play-out system that restarts does.
    void reset();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // This end as the server sees it: "address:port".
    QString localAddressText() const {
        return m_socket.localAddress().toString() + QLatin1Char(':') +
               QString::number(m_socket.localPort());
    }

    bool granted() const { return m_granted; }
    int denials() const { return m_denials; }
    int endings() const { return m_endings; }
    const QString& status() const { return m_status; }
    int statusAnswers() const { return m_statusAnswers; }
    // Protocol lines from the server.
    const QStringList& lines() const { return m_lines; }

    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

private:
    void handle(const QString& line);

    QTcpSocket m_socket;
    LineFramer m_framer;
    bool m_granted = false;
    int m_denials = 0;
    int m_endings = 0;
    QString m_status;
    int m_statusAnswers = 0;
    QStringList m_lines;
};
