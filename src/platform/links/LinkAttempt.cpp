/*
 * Runs one QTcpSocket connect, bound to the outgoing address when one is set. stateChanged turns
 * each socket state into Progress, Failed or Connected; on connection the socket goes to
 * LinkSocket::TakeOver under the attempt's parent.
 */
#include "LinkAttempt.h"

#include "LinkSettings.h"
#include "LinkSocket.h"

#include <QTcpSocket>

LinkAttempt::LinkAttempt(QObject* parent) : QObject(parent), m_socket(new QTcpSocket(this)) {
    const QHostAddress from = LinkSettings::outgoingAddress();
    if (!from.isNull())
        m_socket->bind(from);
    connect(m_socket, &QTcpSocket::stateChanged, this, &LinkAttempt::stateChanged);
}

void LinkAttempt::Start(const QString& host, quint16 port) {
    m_socket->connectToHost(host, port);
}

void LinkAttempt::Abandon() {
    // Signals are blocked before abort, so the state change it causes emits no Failed.
    blockSignals(true);
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void LinkAttempt::stateChanged() {
    if (!m_socket)
        return;
    const QAbstractSocket::SocketState state = m_socket->state();
    if (state == QAbstractSocket::UnconnectedState) {
        emit Failed(m_socket->errorString());
    } else if (state == QAbstractSocket::ConnectedState) {
        QTcpSocket* connected = m_socket;
        // Once cleared, the guard at the top ignores any further state change of the handed-on
        // socket.
        m_socket = nullptr;
        if (LinkSocket* socket = LinkSocket::TakeOver(connected, parent()))
            emit Connected(socket);
        else
            emit Failed(QStringLiteral("The connection was lost as it was made"));
    } else {
        emit Progress();
    }
}
