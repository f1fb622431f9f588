#pragma once

#include <QProcess>
#include <QString>

// An FTP server on 127.0.0.1 serving a folder, from Debian's python3-pyftpdlib: one user with a
// password, or anonymous uploads when no user is given. Stopped when it goes. Before the start,
// it can be told to refuse a login password (530) and the renaming of a file to a name that
// holds a text (553), as a service refuses senders and names.
class LocalFtpServer {
public:
    LocalFtpServer() = default;
    ~LocalFtpServer();
    LocalFtpServer(const LocalFtpServer&) = delete;
    LocalFtpServer& operator=(const LocalFtpServer&) = delete;

    // False when no server could start (the package is missing).
    bool start(const QString& root, const QString& user = QString(),
               const QString& password = QString());
    void refusePassword(const QString& password) { m_refusedPassword = password; }
    void refuseNamesHolding(const QString& text) { m_refusedName = text; }
    // "127.0.0.1:<port>"
    const QString& host() const { return m_host; }

private:
    QProcess m_server;
    QString m_host;
    QString m_refusedPassword;
    QString m_refusedName;
};
