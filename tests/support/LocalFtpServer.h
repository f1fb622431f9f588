#pragma once

#include <QProcess>
#include <QString>

// An FTP server on 127.0.0.1 serving a folder, from Debian's python3-pyftpdlib: one user with a
// password, or anonymous uploads when no user is given. Stopped when it goes.
class LocalFtpServer {
public:
    LocalFtpServer() = default;
    ~LocalFtpServer();
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    // False when no server could start (the package is missing).
    bool start(const QString& root, const QString& user = QString(),
               const QString& password = QString());
    // "127.0.0.1:<port>"
    const QString& host() const { return m_host; }

private:
    QProcess m_server;
    QString m_host;
};
