/*
 * Wraps a nonblocking TCP descriptor as an unbuffered QIODevice driven by two socket notifiers.
 * Reads go straight to recv, after any bytes carried over from a QTcpSocket it took over. Writes
 * are appended to m_output and handed to the system by sendWaiting, either on flush or when the
 * write notifier fires. The state moves from Connected to PeerFinished when recv sees the peer's
 * end, to Closing on disconnectFromHost, and to Closed in closeDescriptor, which is where the
 * descriptor is closed. Whenever disconnected is emitted, it comes from the event loop and not
 * from inside the call that caused it.
 */
#include "LinkSocket.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

// Sent bytes are cut off the front of what waits once this many have gone.
constexpr qsizetype kCompactAt = 64 * 1024;
// What a closing end reads and drops of what the peer still sends, so that its close is a
// close and not a reset that could lose the last answers on their way.
constexpr int kDiscardReads = 64;

// The port is filled only for IPv4 and IPv6; for any other family it is left unchanged.
void addressOf(const sockaddr_storage& address, QHostAddress& host, quint16& port) {
    host = QHostAddress(reinterpret_cast<const sockaddr*>(&address));
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
}

} // namespace

LinkSocket* LinkSocket::TakeOver(QTcpSocket* socket, QObject* parent) {
    // The buffered bytes are read before the descriptor is duplicated, so nothing the QTcpSocket
    // already took from the system is lost.
    const QByteArray carried = socket->readAll();
    // Only a connected socket is duplicated, and the copy is marked close-on-exec.
    const int descriptor =
        socket->state() == QAbstractSocket::ConnectedState
            ? fcntl(static_cast<int>(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0)
            : -1;
    // Closing the socket's own descriptor leaves the connection to the copy.
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    if (descriptor < 0)
        return nullptr;
    auto* link = new LinkSocket(descriptor, parent);
    link->m_carried = carried;
    return link;
}

LinkSocket::LinkSocket(int descriptor, QObject* parent)
    : QIODevice(parent), m_descriptor(descriptor) {
    // Nonblocking, so recv and send return EAGAIN instead of stalling the event loop.
    fcntl(m_descriptor, F_SETFL, fcntl(m_descriptor, F_GETFL) | O_NONBLOCK);
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, m_peerAddress, m_peerPort);
    length = sizeof address;
    if (getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, m_localAddress, m_localPort);
    // The write notifier starts off and is on only while m_output holds unsent bytes; left on, it
    // would fire continually on a writable socket.
    m_readNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LinkSocket::readable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LinkSocket::sendWaiting);
    // Unbuffered, so QIODevice keeps no read buffer of its own and every read reaches readData.
    QIODevice::open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

LinkSocket::~LinkSocket() {
    closeDescriptor();
}

qint64 LinkSocket::SystemUnsent() const {
    int queued = 0;
    // Reads the size of the kernel's send queue for this descriptor.
    if (m_descriptor < 0 || ioctl(m_descriptor, SIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

bool LinkSocket::ReportsReadable() const {
    // Needs both conditions: no carried bytes waiting, and the notifier back on, which readData
    // does only once recv has hit EAGAIN.
    return m_carried.isEmpty() && m_readNotifier->isEnabled();
}

void LinkSocket::SetLowDelay() {
    const int on = 1;
    if (m_descriptor >= 0)
        setsockopt(m_descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

qint64 LinkSocket::bytesAvailable() const {
    int inSystem = 0;
    // Counts the carried bytes plus what the kernel holds; once the peer has ended or the socket
    // is closed, only the carried bytes count.
    if (m_state != State::Connected || ioctl(m_descriptor, FIONREAD, &inSystem) != 0)
        inSystem = 0;
    return m_carried.size() + inSystem;
}

qint64 LinkSocket::bytesToWrite() const {
    return m_output.size() - m_sent;
}

void LinkSocket::readable() {
    // Level-triggered: it stays off until a reader has taken everything, so that a reader that
    // holds back leaves the rest in the system.
    m_readNotifier->setEnabled(false);
    emit readyRead();
}

qint64 LinkSocket::readData(char* data, qint64 maxSize) {
    // Carried bytes are served first, so they keep their place ahead of anything read from the
    // system.
    if (!m_carried.isEmpty()) {
        const qsizetype size = std::min<qsizetype>(maxSize, m_carried.size());
        std::memcpy(data, m_carried.constData(), static_cast<size_t>(size));
        m_carried.remove(0, size);
        return size;
    }
    if (m_state != State::Connected)
        return 0;
    while (true) {
        // A read that fills maxSize returns without turning the notifier back on, so the reader
        // must keep reading until it gets 0 before another readyRead can come.
        const ssize_t got = ::recv(m_descriptor, data, static_cast<size_t>(maxSize), 0);
        if (got > 0)
            return got;
        if (got == 0) {
            // Told from the event loop: the reader is in the middle of its read.
            m_state = State::PeerFinished;
            m_readNotifier->setEnabled(false);
            QMetaObject::invokeMethod(
                this, [this] { emit readChannelFinished(); }, Qt::QueuedConnection);
            return 0;
        }
        if (errno == EINTR)
            continue;
        // Only EAGAIN turns the notifier back on: the system has been drained, so the next
        // readable event means new input. Any other error fails the socket.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            m_readNotifier->setEnabled(true);
        else
            fail(errno);
        return 0;
    }
}

qint64 LinkSocket::writeData(const char* data, qint64 size) {
    // Refused with -1 once the socket is Closing or Closed.
    if (!CanSend())
        return -1;
    // The whole block is always accepted and waits here; the write notifier then sends it as the
    // socket allows.
    m_output.append(data, static_cast<qsizetype>(size));
    m_writeNotifier->setEnabled(true);
    return size;
}

bool LinkSocket::flush() {
    // Returns true only if this call moved bytes to the system.
    if (m_descriptor < 0)
        return false;
    const qint64 before = bytesToWrite();
    sendWaiting();
    return bytesToWrite() < before;
}

void LinkSocket::sendWaiting() {
    qint64 sent = 0;
    // Sends until everything waiting is out, the system would block, or an error closes the
    // descriptor.
    while (m_descriptor >= 0 && m_sent < m_output.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_descriptor, m_output.constData() + m_sent,
                                 static_cast<size_t>(m_output.size() - m_sent), MSG_NOSIGNAL);
        if (n > 0) {
            m_sent += n;
            sent += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // A send that returns 0 is treated like EPIPE.
            fail(n < 0 ? errno : EPIPE);
            return;
        }
    }
    // Once everything is out, the buffer is reset and the write notifier turned off. Otherwise the
    // sent prefix is cut only past kCompactAt: after 70000 of 100000 bytes, the remaining 30000
    // move to the front, while below the threshold only m_sent advances.
    if (m_sent == m_output.size()) {
        m_output.clear();
        m_sent = 0;
        m_writeNotifier->setEnabled(false);
    } else if (m_sent >= kCompactAt) {
        m_output.remove(0, m_sent);
        m_sent = 0;
    }
    if (m_state == State::Closing && m_output.isEmpty()) {
        // The last answer is with the system, which sends it before the end.
        shutdown(m_descriptor, SHUT_WR);
        // At most kDiscardReads × 4096 = 262144 bytes are drained. Because the descriptor is
        // nonblocking, the loop ends at once when nothing is pending.
        char dropped[4096];
        for (int i = 0; i < kDiscardReads; ++i) {
            if (::recv(m_descriptor, dropped, sizeof dropped, 0) <= 0)
                break;
        }
        closeDescriptor();
        QMetaObject::invokeMethod(
            this, [this] { emit disconnected(); }, Qt::QueuedConnection);
    }
    // m_inBytesWritten keeps a receiver that writes and flushes inside bytesWritten from making it
    // emit again recursively.
    if (sent > 0 && !m_inBytesWritten) {
        m_inBytesWritten = true;
        emit bytesWritten(sent);
        m_inBytesWritten = false;
    }
}

void LinkSocket::disconnectFromHost() {
    if (!CanSend())
        return;
    m_readNotifier->setEnabled(false);
    m_state = State::Closing;
    sendWaiting();
}

void LinkSocket::abort() {
    closeDescriptor();
}

// The caller is disconnected first, so neither the queued disconnected nor any later signal
// reaches it.
void LinkSocket::Release(bool dropWaiting, QObject* caller) {
    disconnect(caller);
    if (dropWaiting)
        abort();
    else
        disconnectFromHost();
    // If the close has finished within this call, deletion is queued now; otherwise it follows the
    // disconnected that the Closing path emits.
    if (m_state == State::Closed)
        deleteLater();
    else
        connect(this, &LinkSocket::disconnected, this, &QObject::deleteLater);
}

void LinkSocket::close() {
    // The descriptor is closed before QIODevice::close marks the device closed.
    abort();
    QIODevice::close();
}

void LinkSocket::fail(int error) {
    // A failure after the descriptor is closed does nothing, so disconnected is queued once per
    // descriptor.
    if (m_descriptor < 0)
        return;
    setErrorString(QString::fromLocal8Bit(std::strerror(error)));
    closeDescriptor();
    QMetaObject::invokeMethod(
        this, [this] { emit disconnected(); }, Qt::QueuedConnection);
}

void LinkSocket::closeDescriptor() {
    if (m_descriptor < 0)
        return;
    // Off, not deleted: this may run inside one of their own signals.
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    ::close(m_descriptor);
    // -1 marks the socket closed for every method that checks the descriptor. Unsent output is
    // dropped with it.
    m_descriptor = -1;
    m_state = State::Closed;
    m_output.clear();
    m_sent = 0;
}
