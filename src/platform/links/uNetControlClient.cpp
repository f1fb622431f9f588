/*
 * Drives one outgoing control link through its states: Connect records the server and opens a
 * LinkAttempt, a failed attempt is retried on m_retryTimer while m_wanted holds, and linkUp wraps
 * the socket in a LinkChannel, queues a hello and a control request, then starts reading. Incoming
 * text is cut into lines by m_framer, and each line either moves the state (granted, denied,
 * ended) or is passed up. linkGone tears the link down and clears m_wanted, so a link that was up
 * and then ended is not retried; the owner must call Connect again.
 */
#include "uNetControlClient.h"

#include "ControlLinkProtocol.h"
#include "LinkAttempt.h"
#include "LinkSocket.h"

namespace P = ControlLinkProtocol;

uNetControlClient::uNetControlClient(QObject* parent) : QObject(parent) {
    m_retryTimer.setSingleShot(true);
    // A timeout that arrives after Disconnect, or after a link has come up in the meantime, opens
    // nothing.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_wanted && !m_connecting && !m_socket)
            open();
    });
    m_requestTimer.setSingleShot(true);
    // A grant received before the timeout has moved the state on, so a late timeout sends no
    // request.
    connect(&m_requestTimer, &QTimer::timeout, this, [this] {
        if (m_state == stRequesting)
            sendLine(P::make(P::kRequest));
    });
}

uNetControlClient::~uNetControlClient() {
    // Signals are blocked so that Disconnect's StateChanged does not reach the owner during
    // destruction.
    blockSignals(true);
    Disconnect();
}

void uNetControlClient::Connect(const QString& serverName, std::int32_t port, std::int32_t,
                                std::int32_t, const QString& clientName,
                                const QString& clientDetail) {
    // Disconnect clears any earlier attempt or link and sets m_wanted false, which is set true
    // again below; the port is cut to 16 bits, so 65537 becomes 1.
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
    // Clearing the framer keeps a partial line left by an earlier link from being joined to the
    // new link's first line.
    m_framer.clear();
    m_connecting = new LinkAttempt(this);
    connect(m_connecting, &LinkAttempt::Connected, this, &uNetControlClient::linkUp);
    connect(m_connecting, &LinkAttempt::Failed, this, &uNetControlClient::attemptFailed);
    setState(stConnecting);
    m_connecting->Start(m_server, m_port);
}

void uNetControlClient::Disconnect() {
    m_wanted = false;
    m_retryTimer.stop();
    m_requestTimer.stop();
    if (m_connecting) {
        m_connecting->Abandon();
        m_connecting = nullptr;
    }
    if (m_socket) {
        // m_socket is cleared before the release so that linkGone or received, if reached
        // meanwhile, find no link; false keeps what is still queued, where linkGone passes true to
        // drop it.
        LinkSocket* socket = m_socket;
        m_socket = nullptr;
        m_channel->Stop();
        socket->Release(false, this);
    }
    setState(stDisconnected);
}

void uNetControlClient::setState(LinkState state) {
    // StateChanged fires only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged();
}

void uNetControlClient::attemptFailed(const QString& reason) {
    // The retry starts with the current wait and then doubles it: 1000, 2000, 4000, 8000, 16000,
    // then 30000, because 32000 is capped. ConnectFailed is emitted only while the link is still
    // wanted.
    m_connecting->deleteLater();
    m_connecting = nullptr;
    setState(stDisconnected);
    if (m_wanted) {
        m_retryTimer.start(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
        emit ConnectFailed(reason);
    }
}

void uNetControlClient::linkUp(LinkSocket* socket) {
    m_connecting->deleteLater();
    m_connecting = nullptr;
    m_socket = socket;
    m_socket->SetLowDelay();
    // A link that comes up resets the wait, so a later failure starts again at 1 s.
    m_retryMs = kFirstRetryMs;
    m_channel = new LinkChannel(m_socket, [this](const QString& data) { received(data); });
    connect(m_channel, &LinkChannel::Stalled, this, [this](qint64 unsent) {
        // Dropped reads the peer from m_channel before linkGone runs.
        emit Dropped(m_channel->Peer(), unsent);
        linkGone();
    });
    // What the server sent before it went is handled, and answered while it still takes
    // answers, before the loss is.
    connect(m_channel, &LinkChannel::Ended, this, &uNetControlClient::linkGone);
    setState(stConnected);
    // The hello and the request are queued before the channel starts reading; the state passes
    // through stConnected, so the owner sees two StateChanged signals.
    sendLine(P::make(P::kHello, {m_name, m_detail}));
    sendLine(P::make(P::kRequest));
    setState(stRequesting);
    m_channel->Start();
}

void uNetControlClient::linkGone() {
    // The guard makes the teardown and its signals happen only once, for example when Ended
    // follows a Stalled drop.
    if (!m_socket)
        return;
    LinkSocket* gone = m_socket;
    m_socket = nullptr;
    m_channel->Stop();
    gone->Release(true, this);
    m_requestTimer.stop();
    // Captured before setState overwrites it. ControlLost reasons here are 0 for a lost link, 1
    // for control ended by the server and 2 for a release by this client.
    const bool wasControlling = m_state == stControlling;
    setState(stDisconnected);
    if (wasControlling)
        emit ControlLost(0);
    // The owner decides whether to connect again.
    m_wanted = false;
    emit Disconnected();
}

void uNetControlClient::received(const QString& data) {
    for (const LineFramer::Piece& piece : m_framer.append(data)) {
        if (piece.discarded)
            emit LineDiscarded(m_channel ? m_channel->Peer() : QString(), piece.text, piece.length);
        else
            handleLine(piece.text);
        // A line whose handling ended the link stops the loop, so the remaining pieces are not
        // handled against a gone link.
        if (!m_socket)
            return;
    }
}

void uNetControlClient::handleLine(const QString& line) {
    const P::Line parsed = P::parse(line);
    // A line with no protocol word is passed up whatever the state.
    if (parsed.word.isEmpty()) {
        emit MessageReceived(line);
        return;
    }
    if (parsed.word == QLatin1String(P::kGranted)) {
        m_requestTimer.stop();
        // A repeated grant while already controlling emits nothing.
        if (m_state != stControlling) {
            setState(stControlling);
            emit ControlGranted();
        }
    } else if (parsed.word == QLatin1String(P::kDenied)) {
        // A refusal puts the client back to asking, and the timer repeats the request after 5 s.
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
    // Nothing is written without a socket that can send, and the line is then dropped without
    // notice; toLatin1 turns characters outside Latin-1 into '?'.
    if (m_socket && m_socket->CanSend())
        m_channel->Write((line + QStringLiteral("\r\n")).toLatin1());
}

bool uNetControlClient::SendMessage(const QString& text) {
    // True means the line was handed to sendLine, not that it was written.
    if (m_state != stControlling)
        return false;
    sendLine(text);
    return true;
}

bool uNetControlClient::RequestStatus() {
    // This relies on the enum order: only stDisconnected and stConnecting are below stConnected.
    if (m_state < stConnected)
        return false;
    sendLine(P::make(P::kStatus));
    return true;
}

bool uNetControlClient::ReleaseControl() {
    if (m_state != stControlling)
        return false;
    sendLine(P::make(P::kRelease));
    // The state becomes stConnected and the request timer is not armed, so control is not asked
    // for again by itself.
    setState(stConnected);
    emit ControlLost(2);
    return true;
}
