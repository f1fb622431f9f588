#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

#include <optional>

// Python's HTTP server on 127.0.0.1, on a port of its own choosing, that answers every GET and
// POST with a small page naming the path (a POST's page shows its body too) and tells the test
// each request it had.
class LocalWebServer {
public:
    struct Request {
        QString method;
        QString path;
        QString contentType;
        QByteArray body;
    };

    LocalWebServer();
    ~LocalWebServer();
    LocalWebServer(const LocalWebServer&) = delete;
    LocalWebServer& operator=(const LocalWebServer&) = delete;

    // False when the server could not start (no python3).
    bool start();
    QString url(const QString& path) const;
    // The first request for the path, waiting for it up to the timeout.
    std::optional<Request> waitForRequest(const QString& path, int timeoutMs = 30000);
    const QList<Request>& requests();

private:
    void readRequests();

    QProcess m_process;
    QByteArray m_pending;
    QList<Request> m_requests;
    quint16 m_port = 0;
};
