#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class LinkScheduler;
class LinkSocket;
class QIODevice;

// One connection's flow, the same on every link. What the peer sends waits here as bytes and
// is handed on a slice at a time, as the link scheduler gives the connection its turn; past
// kInputHigh the device is read no further (a serial port's own buffer holds kDeviceBuffer), so
// that the system's window holds the sender back, and reading resumes once the handler has brought
// it under kInputLow. What waits unsent to the peer is watched too: past kOutputHigh the
// connection's own input waits, since its answers would pile up; past kOutputCap the input of
// any other connection whose handling sends to it waits (LinkScheduler); either goes on once it
// is under kOutputLow or the peer is gone. A TCP peer past kOutputHigh that takes nothing for the
// stall time is reported (Stalled) for its link to drop: what it sent that was not yet handed on
// is dropped with it. A serial line is waited for, however long.
//
// A peer's end of sending is not the end of the connection: what it sent is handed on and its
// answers are written before this end closes (Ended).
class LinkChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSliceBytes = 1024;
    static constexpr qint64 kDeviceBuffer = 64 * 1024;
    static constexpr qint64 kInputHigh = 256 * 1024;
    static constexpr qint64 kInputLow = 64 * 1024;
    static constexpr qint64 kOutputHigh = 1024 * 1024;
    static constexpr qint64 kOutputLow = 256 * 1024;
    static constexpr qint64 kOutputCap = 4 * 1024 * 1024;
    static constexpr qint64 kStallMs = 10000;

    // How a log entry names a link and its peer: "[F:Slave 127.0.0.1:40000]" ("[F:Slave]"
    // without a peer).
    static QString PeerTag(const QString& link, const QString& peer);
    // The log entry of a peer dropped as stalled: "Dropped:", the link, the peer's address
    // (Peer) and what waited for it.
    static QString DroppedEntry(const QString& link, const QString& peer, qint64 unsent);

    // Takes each slice of received text, one byte a character.
    using Handler = std::function<void(const QString& data)>;

    // The channel lives as long as the device: it is the device's child. Nothing is read
    // before Start.
    LinkChannel(QIODevice* device, Handler handler);
    ~LinkChannel() override;

    // Starts taking what arrives, what came with the connection first.
    void Start();
    // Hands nothing more on and lets go of whoever waits for this peer: the link closes it.
    void Stop();

    // Hands nothing more on until ResumeInput, while what the peer sends fills the buffers and
    // then the system's window: its handler is still making the answer to an earlier line.
    void HoldInput();
    void ResumeInput();

    // To the peer; false when the device took less or the peer is gone.
    bool Write(const QByteArray& bytes);
    qint64 Unsent() const;
    // "address:port" of a TCP peer; empty for other devices.
    QString Peer() const;
    // Received and not yet handed on.
    qint64 Waiting() const { return m_input.size() - m_taken; }
    // More than kOutputHigh waits unsent, and it has not yet come under kOutputLow.
    bool IsFull() const { return m_full; }
    // The peer sends nothing more (it ended its sending, or it has gone).
    bool PeerFinished() const { return m_peerFinished; }
    // The peer has gone (reset, failed or closed): nothing written reaches it any more.
    bool PeerGone() const { return m_peerGone; }

    void SetStallMs(qint64 ms);

signals:
    // The peer has ended its sending or has gone, everything it sent has been handed on and its
    // handler has returned: nothing of the peer is left to answer, only what was written to it
    // is still to go. Comes once, before Ended.
    void Answered();
    // The peer has ended its sending or has gone, everything it sent has been handed on and its
    // handler has returned, and what was written to it has gone or could not: the link lets
    // the connection go. A peer that only ended its sending is answered to the end first.
    void Ended();
    // The peer had more than kOutputHigh waiting and took nothing for the stall time. Its input
    // has been dropped and nothing more is written to it; the link closes it.
    void Stalled(qint64 unsent);
    // The peer has gone: an answer that its input waits for will reach nobody.
    void Gone();

private:
    friend class LinkScheduler;

    // There is input to hand on and nothing to wait for.
    bool hasWork() const;
    void workSlice();
    void takeIn();
    // Takes in everything the device still holds, past the marks: nothing more comes.
    void takeRest();
    void written();
    // Unsent no longer holds anyone's input back, the peer's own included.
    void leaveFull();
    void checkStall();
    // What the system holds unsent for a TCP peer; -1 for other devices.
    qint64 systemUnsent() const;
    // The peer's end of sending: what it sent is still handed on and answered.
    void peerFinished();
    // Reset, failed or closed: nothing more reaches it.
    void peerGone();
    void endIfDone();
    // Hands what waits unsent to the system, as much as it takes now.
    void flush();

    QIODevice* m_device;
    // The device when it is a TCP connection; a serial line is never dropped for a stall.
    LinkSocket* m_socket;
    Handler m_handler;
    QByteArray m_input;
    qsizetype m_taken = 0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_paused = false;
    bool m_full = false;
    bool m_held = false;
    bool m_peerFinished = false;
    // The peer has gone or was dropped: nothing more is written to it.
    bool m_peerGone = false;
    bool m_answered = false;
    bool m_ended = false;
    // Dropped as stalled: nothing more of its input is taken or handed on.
    bool m_dropped = false;
    bool m_inHandler = false;
    // The scheduler's: queued for a turn, and the peer this one's input waits for.
    bool m_queued = false;
    bool m_written = false;
    LinkChannel* m_waitingFor = nullptr;
    qint64 m_stallMs = kStallMs;
    qint64 m_lastTakenMs = 0;
    qint64 m_lastSystemUnsent = -1;
    QTimer m_stallCheck;
};
