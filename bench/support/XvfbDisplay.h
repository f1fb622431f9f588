#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// An X display of the bench's own: Xvfb on the display the caller names (":28"), for as long
// as the object lives.
class XvfbDisplay {
public:
    explicit XvfbDisplay(const QString& name) : m_name(name) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // The server writes its display number once it takes connections.
        m_server.start(xvfb, {name, QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp")});
        if (!m_server.waitForStarted(10000))
            return;
        const QDeadlineTimer deadline(20000);
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running &&
               !deadline.hasExpired())
            m_server.waitForReadyRead(int(deadline.remainingTime()));
        m_running = m_server.canReadLine();
    }
    ~XvfbDisplay() {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool IsRunning() const { return m_running && m_server.state() == QProcess::Running; }
    const QString& Name() const { return m_name; }

private:
    QString m_name;
    QProcess m_server;
    bool m_running = false;
};
