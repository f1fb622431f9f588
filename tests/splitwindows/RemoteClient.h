#pragma once

#include <QHostAddress>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>

// A remote client of a split's command server, reading whole lines.
class RemoteClient {
public:
    bool connectTo(const QHostAddress& address, quint16 port) {
        socket.connectToHost(address, port);
        // The server runs on this thread: wait with the event loop running.
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               10000);
    }
    void send(const QByteArray& text) {
        socket.write(text);
        socket.flush();
    }
    // The next line, without its end; "<none>" when none came in time.
    QString next(int timeoutMs = 10000) {
        (void)QTest::qWaitFor(
            [&] {
                m_pending += socket.readAll();
                return m_pending.contains("\r\n");
            },
            timeoutMs);
        const qsizetype end = m_pending.indexOf("\r\n");
        if (end < 0)
            return QStringLiteral("<none>");
        const QString line = QString::fromLatin1(m_pending.left(end));
        m_pending.remove(0, end + 2);
        return line;
    }
    // Lines up to the answer of a GET TIME sent after them: what the server sent meanwhile.
    QStringList until(const char* marker = "GET TIME") {
        send(QByteArray(marker) + "\r");
        QStringList lines;
        for (QString line = next(); line != "<none>"; line = next()) {
            if (line.startsWith("SET TIME "))
                return lines;
            lines.append(line);
        }
        lines.append("<none>");
        return lines;
    }
    QTcpSocket socket;

private:
    QByteArray m_pending;
};
