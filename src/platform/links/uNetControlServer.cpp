/*
 * Serves the control protocol to TCP clients on one listener: each accepted peer that passes
 * m_allowedPeers becomes a Client with its own socket, LinkChannel and line framer, held by
 * shared_ptr in m_clients. At most one client holds control through m_controlling; a request from
 * any other is denied with the holder's name. Control ends on a release, when a client that
 * stopped sending has been answered, on a stall, or through DisconnectClients. The channel lambdas
 * capture a raw Client pointer, which is only used while the client is still in m_clients.
 */
#include "uNetControlServer.h"

#include "ControlLinkProtocol.h"
#include "LinkSettings.h"
#include "LinkSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace P = ControlLinkProtocol;

uNetControlServer::uNetControlServer(QObject* parent)
    : QObject(parent), m_listenAddress(LinkSettings::listenAddress()) {}

uNetControlServer::~uNetControlServer() {
    // Blocking signals keeps ControlEnded and similar signals from reaching the owner during
    // destruction.
    blockSignals(true);
    StopListening();
    DisconnectClients();
}

std::int32_t uNetControlServer::State() const {
    // A bit set: kListening and kControlled can both be present.
    std::int32_t state = 0;
    if (m_server && m_server->isListening())
        state |= kListening;
    if (m_controlling)
        state |= kControlled;
    return state;
}

const INetControlClientInfo* uNetControlServer::ControllingClient() const {
    // Points into the controlling client's record, which dropClient removes, so it should not be
    // kept after control ends or that client is dropped.
    return m_controlling ? &m_controlling->info : nullptr;
}

LinkChannel* uNetControlServer::ControllingChannel() const {
    return m_controlling ? m_controlling->channel : nullptr;
}

std::int32_t uNetControlServer::ListeningPort() const {
    return (m_server && m_server->isListening()) ? m_server->serverPort() : 0;
}

bool uNetControlServer::StartServer(std::int32_t port) {
    StopListening();
    m_lastError.clear();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &uNetControlServer::acceptPending);
    // An out-of-range port such as 70000 fails without listen being called. The message is built
    // before the server is deleted because it reads the server's errorString.
    if (port < 0 || port > 65535 ||
        !m_server->listen(m_listenAddress, static_cast<quint16>(port))) {
        m_lastError = QStringLiteral("Cannot listen on %1:%2: %3")
                          .arg(m_listenAddress.toString())
                          .arg(port)
                          .arg(m_server->errorString());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

void uNetControlServer::StopListening() {
    // Accepted clients are not touched here; DisconnectClients ends them.
    delete m_server;
    m_server = nullptr;
}

void uNetControlServer::DisconnectClients() {
    // Control ends first so that the controller gets the ended line before its link is released.
    // The loop runs over a copy because dropClient removes entries from m_clients.
    endControl(true);
    const auto clients = m_clients;
    for (const auto& client : clients)
        dropClient(client.get());
}

bool uNetControlServer::SendMessage(const QString& text) {
    if (!m_controlling)
        return false;
    sendLine(m_controlling, text);
    return true;
}

void uNetControlServer::sendLine(const Client* client, const QString& line) {
    client->channel->Write((line + QStringLiteral("\r\n")).toLatin1());
}

void uNetControlServer::acceptPending() {
    // m_server is checked on every round because a handler of a signal emitted here may stop
    // listening.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* pending = m_server->nextPendingConnection();
        const QHostAddress peer = PeerAllowList::plain(pending->peerAddress());
        const PeerAllowList::Verdict verdict = m_allowedPeers.verdictOn(peer);
        if (verdict != PeerAllowList::Verdict::Allowed) {
            pending->abort();
            pending->deleteLater();
            if (verdict == PeerAllowList::Verdict::Gone)
                emit ConnectionGone();
            else
                emit ConnectionRefused(peer.toString());
            continue;
        }
        LinkSocket* socket = LinkSocket::TakeOver(pending, this);
        // A socket that could not be taken over counts as a peer that had already gone.
        if (!socket) {
            emit ConnectionGone();
            continue;
        }
        auto client = std::make_shared<Client>();
        client->socket = socket;
        // Lines are commands that play now: none waits for the next acknowledgement.
        socket->SetLowDelay();
        client->info.ClientText =
            QStringLiteral("%1:%2").arg(peer.toString()).arg(socket->peerPort());
        // The record is added before the channel exists, so the raw pointer the lambdas capture
        // belongs to a listed client.
        m_clients.append(client);
        Client* raw = client.get();
        raw->channel =
            new LinkChannel(socket, [this, raw](const QString& data) { received(raw, data); });
        // The stall time is fixed for this client when it is accepted.
        raw->channel->SetStallMs(m_stallMs);
        connect(raw->channel, &LinkChannel::Stalled, this, [this, raw](qint64 unsent) {
            // The peer text is copied before dropClient can free the record; control ends without
            // a line to the client, and the client's unsent data is dropped.
            const QString text = raw->info.ClientText;
            if (m_controlling == raw)
                endControl(false);
            dropClient(raw, true);
            emit ClientDropped(text, unsent);
        });
        // A client that has ended its sending gives up control once its lines are handled,
        // while their answers still go out: a play-out system that closes and connects again
        // at once finds control free.
        connect(raw->channel, &LinkChannel::Answered, this, [this, raw] {
            if (m_controlling == raw)
                endControl(false);
        });
        // What the client sent before it went is handled first, and answered while it still
        // takes answers.
        connect(raw->channel, &LinkChannel::Ended, this, [this, raw] { dropClient(raw); });
        // Reading starts only after every handler is connected, so no signal is missed.
        raw->channel->Start();
    }
}

bool uNetControlServer::isClient(const Client* client) const {
    // Matches by pointer identity with a linear search over m_clients.
    return std::any_of(m_clients.cbegin(), m_clients.cend(),
                       [client](const auto& c) { return c.get() == client; });
}

void uNetControlServer::received(Client* client, const QString& data) {
    for (const LineFramer::Piece& piece : client->framer.append(data)) {
        // Discarded pieces are reported and skipped without being handled.
        if (piece.discarded) {
            emit LineDiscarded(client->info.ClientText, piece.text, piece.length);
            continue;
        }
        handleLine(client, piece.text);
        // The client may have been dropped while its line was handled.
        if (!isClient(client))
            return;
    }
}

void uNetControlServer::handleLine(Client* client, const QString& line) {
    const P::Line parsed = P::parse(line);
    if (parsed.word.isEmpty()) {
        // Only the controlling client's lines count; the others wait for control.
        if (client == m_controlling)
            emit MessageReceived(line);
        return;
    }
    if (parsed.word == QLatin1String(P::kHello)) {
        client->info.ClientName = parsed.fields.value(0);
        client->info.ClientDetail = parsed.fields.value(1);
    } else if (parsed.word == QLatin1String(P::kRequest)) {
        // A holder that asks again is granted again, and a request that finds control free takes
        // it.
        if (client == m_controlling) {
            sendLine(client, P::make(P::kGranted));
        } else if (m_controlling) {
            sendLine(client, P::make(P::kDenied, {QStringLiteral("Controlled by ") +
                                                  m_controlling->info.ClientName}));
            emit ControlDenied(&client->info);
        } else {
            m_controlling = client;
            sendLine(client, P::make(P::kGranted));
            emit ControlGranted(&client->info);
        }
    } else if (parsed.word == QLatin1String(P::kRelease)) {
        // A release from a client that does not hold control is ignored.
        if (client == m_controlling)
            endControl(false);
    } else if (parsed.word == QLatin1String(P::kStatus)) {
        // A client that has gone would not read it: its lines are only worked off.
        if (!client->socket->CanSend())
            return;
        QString text;
        emit StatusRequest(&text);
        sendLine(client, P::make(P::kStatus, {text}));
    }
}

void uNetControlServer::endControl(bool tellClient) {
    Client* client = m_controlling;
    if (!client)
        return;
    // m_controlling is cleared before the signal, so handlers already see control as free. The
    // record is copied because a handler may drop the client, and the pointer it gets is valid
    // only during the emit.
    m_controlling = nullptr;
    if (tellClient && client->socket->CanSend())
        sendLine(client, P::make(P::kEnded));
    const INetControlClientInfo info = client->info;
    emit ControlEnded(&info);
}

void uNetControlServer::dropClient(Client* client, bool dropUnsent) {
    for (int i = 0; i < m_clients.size(); ++i) {
        if (m_clients[i].get() != client)
            continue;
        // takeAt keeps the record alive until this function returns; m_controlling is not changed
        // here, so callers end control first where needed, and a client that is not listed is
        // ignored.
        auto keep = m_clients.takeAt(i);
        keep->channel->Stop();
        keep->socket->Release(dropUnsent, this);
        return;
    }
}
