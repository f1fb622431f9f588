#pragma once

#include "LineFramer.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A QVT server for tests, speaking the server end of the control link on raw sockets: it
// grants control to the first client that asks (or refuses every request) and records the
// protocol lines of the controlling client.
class FakeQVTServer : public QObject {
    Q_OBJECT
public:
    explicit FakeQVTServer(QObject* parent = nullptr);
    ~FakeQVTServer() override;

    // On 127.0.0.1; port 0 picks a free one.
    bool start(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    void setGrantControl(bool grant) { m_grant = grant; }

    const QStringList& lines() const { return m_lines; }
    const QString& clientName() const { return m_clientName; }
    const QString& clientDetail() const { return m_clientDetail; }
    int requests() const { return m_requests; }
    bool hasController() const { return m_controller != nullptr; }

    // A protocol line to the controlling client.
    void send(const QString& line);
    // Ends the control ("!ENDED") and keeps the connection.
    void endControl();
    // Closes every connection.
    void dropClients();
    // Runs the event loop until the condition holds; false after the timeout.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

signals:
    void lineReceived(const QString& line);

private:
    void handle(QTcpSocket* socket, const QString& line);

    QTcpServer m_server;
    QList<QTcpSocket*> m_sockets;
    QPointer<QTcpSocket> m_controller;
    LineFramer m_framer;
    bool m_grant = true;
    int m_requests = 0;
    QStringList m_lines;
    QString m_clientName;
    QString m_clientDetail;
};
