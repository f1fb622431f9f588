#include "uNetControlClient.h"

#include "ControlLinkProtocol.h"
#include "LinkSettings.h"

#include <QTcpSocket>

namespace P = ControlLinkProtocol;

uNetControlClient::uNetControlClient(QObject* parent) : QObject(parent) {
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_wanted && !m_socket)
            open();
    });
    m_requestTimer.setSingleShot(true);
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (m_state == stRequesting)
            sendLine(P::make(P::kRequest));
    });
}

uNetControlClient::~uNetControlClient() {
    blockSignals(true);
    Disconnect();
}

void uNetControlClient::Connect(const QString& serverName, std::int32_t port, std::int32_t,
                                std::int32_t, const QString& clientName,
                                const QString& clientDetail) {
    Disconnect();
    m_server = serverName;
    m_port = static_cast<quint16>(port);
    m_name = clientName;
    m_detail = clientDetail;
    m_wanted = true;
    m_retryMs = kFirstRetryMs;
    open();
}

void uNetControlClient::open() {
    m_framer.clear();
    m_wasConnected = false;
    m_socket = new QTcpSocket(this);
    const QHostAddress from = LinkSettings::outgoingAddress();
    if (!from.isNull())
        m_socket->bind(from);
    connect(m_socket, &QTcpSocket::connected, m_socket, [socket = m_socket.data()] {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    });
    connect(m_socket, &QTcpSocket::stateChanged, this, &uNetControlClient::socketStateChanged);
    m_channel = new LinkChannel(m_socket, [this](const QString& data) { received(data); });
    connect(m_channel, &LinkChannel::Stalled, this, [this](qint64 unsent) {
        emit Dropped(m_channel->Peer(), unsent);
        if (m_socket)
            m_socket->abort();
    });
    m_channel->Start();
    setState(stConnecting);
    m_socket->connectToHost(m_server, m_port);
}

void uNetControlClient::Disconnect() {
    m_wanted = false;
    m_retryTimer.stop();
    m_requestTimer.stop();
    if (m_socket) {
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        m_channel->Stop();
        socket->disconnect(this);
        socket->disconnectFromHost();
        socket->deleteLater();
    }
    setState(stDisconnected);
}

void uNetControlClient::setState(LinkState state) {
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
}

void uNetControlClient::socketStateChanged() {
    if (!m_socket)
        return;
    const auto state = m_socket->state();
    if (state == QAbstractSocket::ConnectedState) {
        m_wasConnected = true;
        m_retryMs = kFirstRetryMs;
        setState(stConnected);
        sendLine(P::make(P::kHello, {m_name, m_detail}));
        sendLine(P::make(P::kRequest));
        setState(stRequesting);
        return;
    }
    if (state != QAbstractSocket::UnconnectedState)
        return;
    // What the server sent before it went is handled before the loss is.
    QTcpSocket* socket = m_socket;
    m_channel->Finish([this, socket] { socketGone(socket); });
}

void uNetControlClient::socketGone(QTcpSocket* socket) {
    if (m_socket != socket)
        return;
    QTcpSocket* gone = m_socket;
    m_socket = nullptr;
    const QString reason = gone->errorString();
    gone->disconnect(this);
    gone->deleteLater();
    m_requestTimer.stop();
    const bool wasControlling = m_state == stControlling;
    setState(stDisconnected);
    if (wasControlling)
        emit ControlLost(0);
    if (m_wasConnected) {
        // The owner decides whether to connect again.
        m_wanted = false;
        emit Disconnected();
        return;
    }
    if (m_wanted) {
        m_retryTimer.start(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
        emit ConnectFailed(reason);
    }
}

void uNetControlClient::received(const QString& data) {
    for (const LineFramer::Piece& piece : m_framer.append(data)) {
        if (!piece.discarded)
            handleLine(piece.text);
        if (!m_socket)
            return;
    }
}

void uNetControlClient::handleLine(const QString& line) {
    const P::Line parsed = P::parse(line);
    if (parsed.word.isEmpty()) {
        emit MessageReceived(line);
        return;
    }
    if (parsed.word == QLatin1String(P::kGranted)) {
        m_requestTimer.stop();
        if (m_state != stControlling) {
            setState(stControlling);
            emit ControlGranted();
        }
    } else if (parsed.word == QLatin1String(P::kDenied)) {
        setState(stRequesting);
        m_requestTimer.start(kRequestAgainMs);
    } else if (parsed.word == QLatin1String(P::kEnded)) {
        const bool wasControlling = m_state == stControlling;
        setState(stRequesting);
        m_requestTimer.start(kRequestAgainMs);
        if (wasControlling)
            emit ControlLost(1);
    } else if (parsed.word == QLatin1String(P::kStatus)) {
        emit StatusReceived(parsed.fields.value(0));
    }
}

void uNetControlClient::sendLine(const QString& line) {
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_channel->Write((line + QStringLiteral("\r\n")).toLatin1());
}

bool uNetControlClient::SendMessage(const QString& text) {
    if (m_state != stControlling)
        return false;
    sendLine(text);
    return true;
}

bool uNetControlClient::RequestStatus() {
    if (m_state < stConnected)
        return false;
    sendLine(P::make(P::kStatus));
    return true;
}

bool uNetControlClient::ReleaseControl() {
    if (m_state != stControlling)
        return false;
    sendLine(P::make(P::kRelease));
    setState(stConnected);
    emit ControlLost(2);
    return true;
}
