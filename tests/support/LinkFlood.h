#pragma once

#include "SanitizerBuild.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

class TextCounter;

// A peer on a plain TCP socket for flood tests and benches: it writes only what the system
// takes at once, and reads only when asked, so that one peer can flood a program while reading
// nothing and another asks at a steady pace, all from one thread.
class RawLink {
public:
    RawLink() = default;
    ~RawLink();
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    // Tries until the program listens or the time is up.
    bool connectTo(const QString& address, quint16 port, int timeoutMs);
    // Takes the socket of a connection accepted by RawListener.
    void adopt(int fd);
    int fd() const { return m_fd; }
    void close();
    // Ends this side's sending (as "nc -q" does) and goes on reading.
    void finishSending();

    // Writes what the system takes now; how many bytes it took.
    qint64 offer(const char* data, qint64 size);
    // Writes all of it, waiting at most timeoutMs.
    bool sendAll(const QByteArray& bytes, int timeoutMs = 10000);
    // What has arrived since the last call, at most a megabyte.
    QByteArray take();
    // The peer has closed or dropped the connection.
    bool closed() const { return m_closed; }
    // Reads until the text has come, at most timeoutMs; false too once the peer has closed.
    bool waitFor(const QByteArray& text, int timeoutMs);
    // Reads until the counter's text has come that often in all (count), or with want < 0
    // until the peer has closed the link; false when that did not happen in time.
    bool readCounting(TextCounter& counter, qint64& count, qint64 want, int timeoutMs);

private:
    int m_fd = -1;
    bool m_closed = false;
};

// Counts a text in what arrives piece by piece, also where it spans two pieces.
class TextCounter {
public:
    explicit TextCounter(QByteArray text = {}) : m_text(std::move(text)) {}
    qint64 add(const QByteArray& bytes);

private:
    QByteArray m_text;
    QByteArray m_carry;
};

// A listener for the links that the program opens itself (to its master, its control source,
// its QVT server).
class RawListener {
public:
    ~RawListener();
    bool listen(const QString& address, quint16 port);
    quint16 port() const { return m_port; }
    // The next connection's socket; -1 when none came in time.
    int accept(int timeoutMs);

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// One peer floods a link, reading nothing, while another asks at a steady pace and notes how
// long each answer takes; the program's resident memory is sampled throughout.
namespace LinkFlood {

struct Plan {
    QByteArray floodUnit; // one message of the flood, sent again and again
    qint64 floodBytes = 0;
    int floodMs = 0; // at most this long
    QByteArray question;
    // A text that each answer holds once, and nothing else that reaches the asker.
    QByteArray answer;
    int askEveryMs = 100;
    // A text that each message of the flood leaves once where it arrives when it has been taken
    // in: at the asker, or at the flooder, which reads once the flood is over. Empty: none.
    QByteArray echo;
    bool echoAtFlooder = false;
    // How long the program may go on showing nothing more of the flood taken in, or of the last
    // answers, before the run stops waiting: a loaded machine takes the flood in slowly, but
    // never stands still. A sanitizer build works several times slower.
    int drainMs = SanitizerBuild::kActive ? 180000 : 60000;
};

struct Outcome {
    qint64 unitsSent = 0;     // whole messages of the flood
    qint64 floodLastedMs = 0; // from the flood's first write to its last
    std::vector<double> answerMs;
    int unanswered = 0;
    qint64 echoes = 0;
    double residentBeforeMb = 0.0;
    double residentMostMb = 0.0;
    // When the program dropped the flooder, counted from the flood's start; -1: it did not.
    qint64 flooderDroppedAfterMs = -1;
};

Outcome Run(RawLink& flooder, RawLink& asker, const Plan& plan, qint64 pid);

// The resident memory of a process in megabytes; negative when it cannot be read.
double ResidentMb(qint64 pid);
// The value at that fraction (0 to 1) of the sorted values; 0 for none.
double Percentile(std::vector<double> values, double fraction);

} // namespace LinkFlood
