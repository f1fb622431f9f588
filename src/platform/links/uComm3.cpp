/*
 * Drives one communication endpoint with three kinds of link: a listening TCP server whose
 * accepted connections get the references n + 2, one outgoing TCP link that retries on its own, or
 * a serial port. The outgoing link and the serial port share the reference kOutgoing and one
 * channel. Each socket or port is wrapped in a LinkChannel, which reports received text through
 * DataArrival with its reference, and writes reach that channel through channelOf. Accepted
 * QTcpSockets are taken over by LinkSocket, so a peer that ends its sending still gets its
 * answers.
 */
#include "uComm3.h"

#include "LinkAttempt.h"
#include "LinkChannel.h"
#include "LinkSettings.h"
#include "LinkSocket.h"

#include <QHostInfo>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Parses the settings as "baud,parity,data bits,stop bits". For example, "9600,e,7,2" gives 9600
// baud, even parity, 7 data bits and two stop bits. Only a missing or rejected baud rate fails.
// The other fields fall back to no parity, unchanged data bits and one stop bit.
bool applyCommSettings(QSerialPort& port, const QString& settings, int handshaking) {
    const QStringList parts = settings.split(QLatin1Char(','));
    bool ok = true;
    const int baud = parts.value(0).trimmed().toInt(&ok);
    if (!ok || baud <= 0 || !port.setBaudRate(baud))
        return false;
    const QString parityText = parts.value(1, QStringLiteral("n")).trimmed().toLower();
    const QChar parity = parityText.isEmpty() ? QLatin1Char('n') : parityText.at(0);
    QSerialPort::Parity mode = QSerialPort::NoParity;
    if (parity == QLatin1Char('e'))
        mode = QSerialPort::EvenParity;
    else if (parity == QLatin1Char('o'))
        mode = QSerialPort::OddParity;
    else if (parity == QLatin1Char('m'))
        mode = QSerialPort::MarkParity;
    else if (parity == QLatin1Char('s'))
        mode = QSerialPort::SpaceParity;
    port.setParity(mode);
    const int dataBits = parts.value(2, QStringLiteral("8")).trimmed().toInt();
    if (dataBits >= 5 && dataBits <= 8)
        port.setDataBits(static_cast<QSerialPort::DataBits>(dataBits));
    const QString stop = parts.value(3, QStringLiteral("1")).trimmed();
    port.setStopBits(stop == QLatin1String("2")     ? QSerialPort::TwoStop
                     : stop == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                    : QSerialPort::OneStop);
    // A handshaking value of 1 means XON/XOFF, 2 or more means RTS/CTS, and anything else means no
    // flow control.
    port.setFlowControl(handshaking == 1   ? QSerialPort::SoftwareControl
                        : handshaking >= 2 ? QSerialPort::HardwareControl
                                           : QSerialPort::NoFlowControl);
    return true;
}

QString addressText(const QHostAddress& address) {
    // A mapped IPv4 peer reported by an IPv6 listener is shown in its IPv4 form.
    return PeerAllowList::plain(address).toString();
}

} // namespace

uComm3::uComm3(QObject* parent) : QObject(parent), m_listenAddress(LinkSettings::listenAddress()) {
    m_retryTimer.setSingleShot(true);
    // A retry starts only while the link is still wanted and neither an attempt nor a connection
    // exists.
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_open && !m_connecting && !m_client)
            connectTcp();
    });
}

uComm3::~uComm3() {
    Shutdown();
}

std::int16_t uComm3::ConnectionCount() const {
    // Counts the accepted connections plus one for a live outgoing or serial link; connections in
    // m_closing are not counted.
    return static_cast<std::int16_t>(m_incoming.size() + (IsConnected() ? 1 : 0));
}

bool uComm3::Listening() const {
    return m_server && m_server->isListening();
}

bool uComm3::IsConnected() const {
    // An outgoing socket counts as connected while it can still send, which includes the time
    // after the peer has ended its sending.
    if (m_client)
        return m_client->CanSend();
    return m_serial && m_serial->isOpen();
}

std::int32_t uComm3::ListeningPort() const {
    return Listening() ? m_server->serverPort() : 0;
}

QString uComm3::LocalAddress() const {
    if (m_client && m_client->CanSend())
        return addressText(m_client->localAddress());
    // A specific listen address is reported when one is set; when listening on any address, the
    // host name is given instead.
    if (m_listenAddress != QHostAddress(QHostAddress::Any) && !m_listenAddress.isNull())
        return addressText(m_listenAddress);
    return QHostInfo::localHostName();
}

bool uComm3::Listen() {
    // Any previous server is closed first, so calling Listen again rebinds with the current port.
    StopListening();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &uComm3::acceptPending);
    if (!m_server->listen(m_listenAddress, static_cast<quint16>(m_localPort))) {
        m_lastError = QStringLiteral("Cannot listen on %1:%2: %3")
                          .arg(m_listenAddress.toString())
                          .arg(m_localPort)
                          .arg(m_server->errorString());
        // On failure the server is deleted, so Listening reports false, and CommError code 1
        // carries the message.
        delete m_server;
        m_server = nullptr;
        emit CommError(1, m_lastError);
        return false;
    }
    emit StateChanged();
    return true;
}

void uComm3::StopListening() {
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
    emit StateChanged();
}

int uComm3::freeNumber() const {
    // Gives the lowest number from 1 that is used neither by an open connection nor by one whose
    // close report is still queued, so a number is not reused before its ConnectionClosed.
    // Example: with 1 and 3 open and 2 closing, the result is 4.
    int n = 1;
    while (m_incoming.contains(static_cast<std::int16_t>(n)) ||
           m_closing.contains(static_cast<std::int16_t>(n)))
        ++n;
    return n;
}

void uComm3::acceptPending() {
    // Handles every queued connection per signal. m_server is checked on each pass because a slot
    // of a signal emitted here may stop listening.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket* pending = m_server->nextPendingConnection();
        const QString peer = addressText(pending->peerAddress());
        // A null address, from a peer that reset before it was accepted, gives Gone and is
        // reported without an address.
        const PeerAllowList::Verdict verdict = m_allowedPeers.verdictOn(pending->peerAddress());
        if (verdict != PeerAllowList::Verdict::Allowed) {
            pending->abort();
            pending->deleteLater();
            if (verdict == PeerAllowList::Verdict::Gone)
                emit ConnectionGone();
            else
                emit ConnectionRefused(peer);
            continue;
        }
        // From here on, the LinkSocket holds the connection and the QTcpSocket is deleted later.
        LinkSocket* socket = LinkSocket::TakeOver(pending, this);
        if (!socket) {
            emit ConnectionGone();
            continue;
        }
        // Listeners see the connection number n; its reference for sending, closing and
        // DataArrival is n + 2. For example, connection 1 has reference 3.
        const auto n = static_cast<std::int16_t>(freeNumber());
        // Lines are commands that play now: none waits for the next acknowledgement.
        socket->SetLowDelay();
        LinkChannel* channel = attach(socket, n + 2);
        m_incoming.insert(n, Incoming{socket, channel});
        // A peer that takes nothing while much waits for it is let go; the others are served on.
        connect(channel, &LinkChannel::Stalled, this, [this, n, channel](qint64 unsent) {
            emit QueueFull(n + 2, channel->Peer(), unsent);
            // Closed with its unsent data dropped.
            closeIncoming(n + 2, true);
        });
        // incomingGone removes the entry unless closeIncoming has already taken it.
        connect(channel, &LinkChannel::Ended, this, [this, n] { incomingGone(n); });
        emit ConnectionAccepted(n, peer);
        // Data that came with the connection is handed on once the accept has been handled.
        channel->Start();
    }
}

LinkChannel* uComm3::attach(QIODevice* device, std::int32_t reference) {
    // The reference is captured, so each channel's arriving text is tagged with the connection it
    // came from.
    auto* channel = new LinkChannel(
        device, [this, reference](const QString& data) { emit DataArrival(data, reference); });
    channel->SetStallMs(m_stallMs);
    return channel;
}

void uComm3::incomingGone(std::int16_t n) {
    const Incoming gone = m_incoming.take(n);
    // An entry that closeIncoming has already removed gives a default Incoming with a null socket,
    // so nothing is reported twice.
    if (!gone.socket)
        return;
    gone.socket->disconnect(this);
    gone.socket->deleteLater();
    emit ConnectionClosed(n);
}

void uComm3::CloseConnection(std::int32_t reference) {
    closeIncoming(reference, false);
}

void uComm3::closeIncoming(std::int32_t reference, bool dropUnsent) {
    // Turns the reference into the connection number, so reference 3 is connection 1. An unknown
    // reference finds nothing and returns.
    const auto n = static_cast<std::int16_t>(reference - 2);
    const Incoming closing = m_incoming.take(n);
    if (!closing.socket)
        return;
    closing.channel->Stop();
    closing.socket->Release(dropUnsent, this);
    // Reported like a close by the peer: later, from the event loop.
    m_closing.insert(n);
    // m_closing keeps freeNumber from reusing n until the queued ConnectionClosed has gone out.
    QMetaObject::invokeMethod(
        this,
        [this, n] {
            m_closing.remove(n);
            emit ConnectionClosed(n);
        },
        Qt::QueuedConnection);
}

bool uComm3::Connect() {
    // Any existing link is closed first. A remote address that is a whole number selects that COM
    // port; any other address must be host:port.
    CloseLink();
    m_lastError.clear();
    bool isNumber = false;
    const int comPort = m_remoteAddress.trimmed().toInt(&isNumber);
    if (isNumber) {
        if (comPort < 1) {
            m_lastError = QStringLiteral("There is no COM port %1").arg(comPort);
            emit CommError(2, m_lastError);
            return false;
        }
        return openSerial();
    }
    // The address is split at the last colon. "host:5000" gives port 5000, while ":5000", "host"
    // or "host:70000" fail with CommError 2.
    const int colon = m_remoteAddress.lastIndexOf(QLatin1Char(':'));
    const int port = colon > 0 ? m_remoteAddress.mid(colon + 1).toInt() : 0;
    if (colon <= 0 || port <= 0 || port > 65535) {
        m_lastError = QStringLiteral("'%1' is not a host:port address").arg(m_remoteAddress);
        emit CommError(2, m_lastError);
        return false;
    }
    // m_open marks the link as wanted, which keeps retries going after failures and losses until
    // CloseLink.
    m_open = true;
    m_retryMs = kFirstRetryMs;
    return connectTcp();
}

bool uComm3::connectTcp() {
    // The address is parsed again on each attempt, relying on Connect having checked it.
    const int colon = m_remoteAddress.lastIndexOf(QLatin1Char(':'));
    const QString host = m_remoteAddress.left(colon).trimmed();
    const auto port = static_cast<quint16>(m_remoteAddress.mid(colon + 1).toInt());
    // m_connecting is the attempt in flight, and the retry timer, CloseLink and the attempt's
    // handlers all test it.
    m_connecting = new LinkAttempt(this);
    connect(m_connecting, &LinkAttempt::Progress, this, &uComm3::StateChanged);
    connect(m_connecting, &LinkAttempt::Connected, this, &uComm3::outgoingUp);
    connect(m_connecting, &LinkAttempt::Failed, this, &uComm3::attemptFailed);
    m_connecting->Start(host, port);
    emit StateChanged();
    return true;
}

void uComm3::attemptFailed(const QString& reason) {
    // deleteLater and not delete, because this runs from the attempt's own Failed signal.
    m_connecting->deleteLater();
    m_connecting = nullptr;
    emit CommError(3, reason);
    if (m_open)
        scheduleRetry();
    emit StateChanged();
}

void uComm3::outgoingUp(LinkSocket* socket) {
    m_connecting->deleteLater();
    m_connecting = nullptr;
    m_client = socket;
    m_client->SetLowDelay();
    m_retryMs = kFirstRetryMs;
    // The outgoing socket gets the fixed reference kOutgoing, and the retry delay has just been
    // reset for the next loss.
    m_outgoingChannel = attach(m_client, kOutgoing);
    connect(m_outgoingChannel, &LinkChannel::Stalled, this, [this](qint64 unsent) {
        emit QueueFull(kOutgoing, m_outgoingChannel->Peer(), unsent);
        // A stalled master is dropped like a lost one, and retries follow while the link is
        // wanted.
        outgoingGone();
    });
    // What the master sent before it went is handled, and answered while it still takes
    // answers, before the loss is.
    connect(m_outgoingChannel, &LinkChannel::Ended, this, &uComm3::outgoingGone);
    emit StateChanged();
    emit Connected();
    m_outgoingChannel->Start();
}

void uComm3::outgoingGone() {
    // Both Stalled and Ended can lead here; the null check makes the second call do nothing.
    if (!m_client)
        return;
    LinkSocket* gone = m_client;
    m_client = nullptr;
    m_outgoingChannel->Stop();
    gone->Release(true, this);
    if (m_open)
        scheduleRetry();
    emit StateChanged();
    emit Disconnected();
}

void uComm3::scheduleRetry() {
    // The delay doubles with each retry and is capped at kLastRetryMs.
    m_retryTimer.start(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, kLastRetryMs);
}

bool uComm3::openSerial() {
    // The COM number maps to a device through LinkSettings: 3 gives the registry value COM3, or by
    // default /dev/ttyS2.
    const QString device = LinkSettings::serialDevice(m_remoteAddress.trimmed().toInt());
    m_serial = new QSerialPort(device, this);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        m_lastError = QStringLiteral("Cannot open COM%1 (%2): %3")
                          .arg(m_remoteAddress.trimmed(), device, m_serial->errorString());
        delete m_serial;
        emit CommError(4, m_lastError);
        return false;
    }
    // The settings are applied after the port is opened; if they fail, the port is closed again
    // and CommError 5 is reported.
    if (!applyCommSettings(*m_serial, m_commSettings, m_handshaking)) {
        m_lastError = QStringLiteral("COM%1: the settings '%2' are not usable")
                          .arg(m_remoteAddress.trimmed(), m_commSettings);
        m_serial->close();
        delete m_serial;
        emit CommError(5, m_lastError);
        return false;
    }
    m_open = true;
    // A serial line's peer that holds the line back stays: nothing else waits for it.
    m_outgoingChannel = attach(m_serial, kOutgoing);
    m_outgoingChannel->Start();
    // Only a resource error closes the port. Other errors are reported with CommError 6 and leave
    // the port open.
    connect(m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || !m_serial)
            return;
        emit CommError(6, m_serial->errorString());
        if (e == QSerialPort::ResourceError) {
            m_serial->close();
            m_serial->deleteLater();
            m_serial = nullptr;
            // Clearing m_open marks the link as no longer wanted.
            m_open = false;
            emit StateChanged();
            emit Disconnected();
        }
    });
    emit StateChanged();
    emit Connected();
    return true;
}

void uComm3::CloseLink() {
    // The timer is stopped first so no retry fires after the close. The signals at the end are
    // emitted only if a link was wanted or connected.
    m_retryTimer.stop();
    const bool wasConnected = IsConnected();
    const bool wasOpen = m_open;
    m_open = false;
    if (m_outgoingChannel)
        m_outgoingChannel->Stop();
    if (m_connecting) {
        m_connecting->Abandon();
        m_connecting = nullptr;
    }
    if (m_client) {
        LinkSocket* client = m_client;
        m_client = nullptr;
        client->Release(true, this);
    }
    if (m_serial) {
        QSerialPort* serial = m_serial;
        m_serial = nullptr;
        // The serial port's signals are cut before it closes, so its error handler does not run
        // again.
        serial->disconnect(this);
        serial->close();
        serial->deleteLater();
    }
    if (wasOpen)
        emit StateChanged();
    if (wasConnected)
        emit Disconnected();
}

LinkChannel* uComm3::channelOf(std::int32_t reference) const {
    // kOutgoing stands for the outgoing socket or the serial port, whichever is live; any other
    // reference maps to the accepted connection reference − 2. A link that can no longer send
    // gives nullptr, and a write to it fails.
    if (reference == kOutgoing) {
        if (m_client && m_client->CanSend())
            return m_outgoingChannel;
        if (m_serial && m_serial->isOpen())
            return m_outgoingChannel;
        return nullptr;
    }
    const Incoming incoming = m_incoming.value(static_cast<std::int16_t>(reference - 2));
    if (incoming.socket && incoming.socket->CanSend())
        return incoming.channel;
    return nullptr;
}

qint64 uComm3::Unsent(std::int32_t reference) const {
    const LinkChannel* channel = channelOf(reference);
    // A link that is gone or cannot send reports nothing waiting.
    return channel ? channel->Unsent() : 0;
}

bool uComm3::writeTo(std::int32_t reference, const QByteArray& bytes) {
    LinkChannel* channel = channelOf(reference);
    return channel && channel->Write(bytes);
}

bool uComm3::SendData(const QString& data, std::int32_t connection, std::int32_t leftOut) {
    // The text is sent as Latin-1; QString::toLatin1 turns characters outside it into '?'.
    const QByteArray bytes = data.toLatin1();
    if (connection != kAll) {
        if (!writeTo(connection, bytes))
            return false;
        emit DataSent(data, connection);
        return true;
    }
    // For kAll, the targets are listed before any write, and leftOut excludes one reference. The
    // result is true if at least one write succeeded.
    bool any = false;
    QList<std::int32_t> targets;
    if (IsConnected())
        targets.append(kOutgoing);
    for (auto it = m_incoming.cbegin(); it != m_incoming.cend(); ++it)
        targets.append(it.key() + 2);
    for (const std::int32_t reference : targets) {
        if (reference == leftOut || !writeTo(reference, bytes))
            continue;
        any = true;
        emit DataSent(data, reference);
    }
    return any;
}

void uComm3::Flush() {
    // Hands the waiting bytes of every live link to the system at once.
    if (m_client)
        m_client->flush();
    if (m_serial)
        m_serial->flush();
    for (const Incoming& incoming : std::as_const(m_incoming))
        incoming.socket->flush();
}

void uComm3::Shutdown() {
    // Signals are blocked so that no state or disconnect signal reaches listeners during the
    // teardown, including the one run from the destructor.
    blockSignals(true);
    CloseLink();
    StopListening();
    // The map is copied and cleared before the releases, so incomingGone finds nothing for these
    // connections.
    const auto incoming = m_incoming.values();
    m_incoming.clear();
    for (const Incoming& connection : incoming) {
        connection.channel->Stop();
        connection.socket->Release(true, this);
    }
    blockSignals(false);
}
