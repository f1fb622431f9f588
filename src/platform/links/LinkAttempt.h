#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class LinkSocket;
class QTcpSocket;

// One attempt to open a TCP link, from the machine's outgoing address (LinkSettings): the
// connection is handed on once it is made (Connected), or the attempt fails with the system's
// reason (Failed). Either way its owner lets it go (deleteLater) then.
class LinkAttempt : public QObject {
    Q_OBJECT
public:
    explicit LinkAttempt(QObject* parent);

    void Start(const QString& host, quint16 port);
    // Given up: no signal follows, and it goes.
    void Abandon();

signals:
    // Looking the host up, connecting.
    void Progress();
    // The connection, owned by the attempt's parent.
    void Connected(LinkSocket* socket);
    void Failed(const QString& reason);

private:
    void stateChanged();

    QPointer<QTcpSocket> m_socket;
};
