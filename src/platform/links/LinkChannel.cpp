#include "LinkChannel.h"

#include "Clock.h"
#include "LinkScheduler.h"
#include "LinkSocket.h"
#include "PeerAllowList.h"

#include <QPointer>
#include <QSerialPort>

#include <algorithm>

QString LinkChannel::PeerTag(const QString& link, const QString& peer) {
    if (peer.isEmpty())
        return QStringLiteral("[F:") + link + QLatin1Char(']');
    return QStringLiteral("[F:") + link + QLatin1Char(' ') + peer + QLatin1Char(']');
}

QString LinkChannel::DroppedEntry(const QString& link, const QString& peer, qint64 unsent) {
    return QStringLiteral("Dropped:") + PeerTag(link, peer) + QStringLiteral(": ") +
           QString::number(unsent) +
           QStringLiteral(" bytes waited unsent and it took no more: disconnected");
}

LinkChannel::LinkChannel(QIODevice* device, Handler handler)
    : QObject(device), m_device(device), m_socket(qobject_cast<LinkSocket*>(device)),
      m_handler(std::move(handler)) {
    // Left unbounded, the port would read whatever the peer sends, however fast.
    if (auto* port = qobject_cast<QSerialPort*>(device))
        port->setReadBufferSize(kDeviceBuffer);
    connect(device, &QIODevice::readyRead, this, &LinkChannel::takeIn);
    connect(device, &QIODevice::bytesWritten, this, &LinkChannel::written);
    // A port closed on an error throws away what it had read: that is taken first.
    connect(device, &QIODevice::aboutToClose, this, &LinkChannel::takeRest);
    if (m_socket) {
        connect(m_socket, &QIODevice::readChannelFinished, this, &LinkChannel::peerFinished);
        connect(m_socket, &LinkSocket::disconnected, this, &LinkChannel::peerGone);
    }
    connect(&m_stallCheck, &QTimer::timeout, this, &LinkChannel::checkStall);
    connect(&Clock::instance(), &Clock::advanced, this, &LinkChannel::checkStall);
    SetStallMs(kStallMs);
}

LinkChannel::~LinkChannel() {
    LinkScheduler::instance().Forget(this);
}

void LinkChannel::SetStallMs(qint64 ms) {
    m_stallMs = ms;
    m_stallCheck.setInterval(static_cast<int>(std::max<qint64>(ms / 4, 10)));
}

void LinkChannel::Start() {
    m_started = true;
    // A connection's first lines wait for the event loop's report, as later lines do: read at
    // the accept, they were answered ahead of work already waiting, and the peer's next line
    // then waited behind that work.
    if (m_socket && m_socket->ReportsReadable())
        return;
    takeIn();
}

void LinkChannel::Stop() {
    m_stopped = true;
    m_stallCheck.stop();
    LinkScheduler::instance().Forget(this);
}

void LinkChannel::peerFinished() {
    if (m_stopped)
        return;
    m_peerFinished = true;
    endIfDone();
}

void LinkChannel::peerGone() {
    if (m_stopped)
        return;
    m_peerFinished = true;
    m_peerGone = true;
    // Its answers can no longer pile up: what it sent goes on being handled.
    leaveFull();
    if (hasWork())
        LinkScheduler::instance().Ready(this);
    // Whoever holds its input for an answer lets go.
    const QPointer<LinkChannel> alive(this);
    emit Gone();
    if (!alive)
        return;
    endIfDone();
}

void LinkChannel::takeRest() {
    // A connection that never opened holds nothing.
    if (m_stopped || m_dropped || !m_device->isOpen())
        return;
    while (true) {
        const QByteArray bytes = m_device->read(kDeviceBuffer);
        if (bytes.isEmpty())
            break;
        m_input += bytes;
    }
}

void LinkChannel::endIfDone() {
    if (!m_peerFinished || m_stopped || m_ended || Waiting() > 0 || m_inHandler || m_held)
        return;
    if (!m_answered) {
        m_answered = true;
        const QPointer<LinkChannel> alive(this);
        emit Answered();
        if (!alive || m_stopped)
            return;
    }
    if (m_socket && m_socket->state() != LinkSocket::State::Closed) {
        // This end closes once its answers have gone; the close comes back as peerGone.
        m_socket->disconnectFromHost();
        return;
    }
    m_ended = true;
    emit Ended();
}

bool LinkChannel::hasWork() const {
    return m_started && !m_stopped && !m_held && !m_waitingFor && Waiting() > 0;
}

void LinkChannel::HoldInput() {
    m_held = true;
}

void LinkChannel::ResumeInput() {
    m_held = false;
    if (hasWork())
        LinkScheduler::instance().Ready(this);
    // Not within the caller's own work: the end reaches the link's owner.
    QMetaObject::invokeMethod(this, &LinkChannel::endIfDone, Qt::QueuedConnection);
}

void LinkChannel::takeIn() {
    // A connection still being made has nothing to read yet.
    if (!m_started || m_stopped || m_dropped || m_paused || !m_device->isOpen())
        return;
    while (Waiting() < kInputHigh) {
        const QByteArray bytes = m_device->read(std::min(kInputHigh - Waiting(), kDeviceBuffer));
        if (bytes.isEmpty())
            break;
        if (m_taken == m_input.size()) {
            m_input = bytes;
            m_taken = 0;
        } else {
            m_input += bytes;
        }
    }
    m_paused = Waiting() >= kInputHigh;
    if (hasWork())
        LinkScheduler::instance().Ready(this);
}

void LinkChannel::workSlice() {
    if (!hasWork())
        return;
    if (m_full) {
        // Its answers would only pile up on what it has not taken.
        LinkScheduler::instance().Hold(this, this);
        return;
    }
    const qsizetype size = static_cast<qsizetype>(std::min(kSliceBytes, Waiting()));
    const QString data = QString::fromLatin1(m_input.constData() + m_taken, size);
    m_taken += size;
    if (m_taken == m_input.size()) {
        m_input.clear();
        m_taken = 0;
    } else if (m_taken >= kInputLow) {
        m_input.remove(0, m_taken);
        m_taken = 0;
    }
    const QPointer<LinkChannel> alive(this);
    m_inHandler = true;
    m_handler(data);
    if (!alive)
        return;
    m_inHandler = false;
    if (m_stopped)
        return;
    if (m_paused && Waiting() <= kInputLow) {
        m_paused = false;
        takeIn();
    }
    endIfDone();
}

bool LinkChannel::Write(const QByteArray& bytes) {
    if (m_stopped || m_peerGone)
        return false;
    const bool whole = m_device->write(bytes) == bytes.size();
    const qint64 unsent = Unsent();
    if (unsent > kOutputHigh && !m_full) {
        m_full = true;
        m_lastTakenMs = Clock::monotonicMs();
        m_lastSystemUnsent = systemUnsent();
        if (m_socket)
            m_stallCheck.start();
    }
    LinkScheduler& scheduler = LinkScheduler::instance();
    scheduler.Written(this);
    if (unsent > kOutputCap)
        scheduler.SentPastCap(this);
    return whole;
}

void LinkChannel::flush() {
    if (m_stopped)
        return;
    if (m_socket)
        m_socket->flush();
    else if (auto* port = qobject_cast<QSerialPort*>(m_device))
        port->flush();
}

qint64 LinkChannel::Unsent() const {
    return m_device->bytesToWrite();
}

QString LinkChannel::Peer() const {
    if (!m_socket)
        return QString();
    return PeerAllowList::plain(m_socket->peerAddress()).toString() + QLatin1Char(':') +
           QString::number(m_socket->peerPort());
}

void LinkChannel::written() {
    m_lastTakenMs = Clock::monotonicMs();
    if (Unsent() <= kOutputLow)
        leaveFull();
}

void LinkChannel::leaveFull() {
    if (!m_full)
        return;
    m_full = false;
    m_stallCheck.stop();
    LinkScheduler::instance().Drained(this);
}

qint64 LinkChannel::systemUnsent() const {
    return m_socket ? m_socket->SystemUnsent() : -1;
}

void LinkChannel::checkStall() {
    // A serial line that holds the program back is waited for: nothing else waits on it.
    if (!m_full || m_stopped || !m_socket)
        return;
    // The system tells the device it may write again only once much of its own queue has gone:
    // a peer that takes slowly shows in that queue going down meanwhile.
    const qint64 inSystem = systemUnsent();
    if (inSystem >= 0 && inSystem < m_lastSystemUnsent)
        m_lastTakenMs = Clock::monotonicMs();
    m_lastSystemUnsent = inSystem;
    if (Clock::monotonicMs() - m_lastTakenMs < m_stallMs)
        return;
    const qint64 unsent = Unsent();
    // Its lines would be handled long after it stopped taking their answers: they go with it.
    m_dropped = true;
    m_peerGone = true;
    m_input.clear();
    m_taken = 0;
    leaveFull();
    emit Stalled(unsent);
}
