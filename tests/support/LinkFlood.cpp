/*
 * Test tools on raw POSIX sockets. RawLink wraps a non-blocking TCP client socket whose sends and
 * reads give up after a time, TextCounter counts a text across the chunks it is fed, and
 * RawListener accepts on a bound port. LinkFlood::Run floods one link with a repeated unit while
 * another link asks a question at a fixed pace, timing each answer and sampling a process's
 * resident memory. The Runner polls both sockets in step(): first through the flood, then to
 * finish the last unit and drain echoes, then to drain the last answers.
 */
#include "LinkFlood.h"

#include <QFile>
#include <QHostAddress>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>

namespace {

// The steady clock never jumps, so deadlines built from it hold when the wall clock is set.
qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 nowMs() {
    return nowNs() / 1000000;
}

sockaddr_in addressOf(const QString& address, quint16 port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(QHostAddress(address).toIPv4Address());
    return to;
}

void makeNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Waits until the socket may be read or written, at most timeoutMs.
bool ready(int fd, short events, int timeoutMs) {
    pollfd one{fd, events, 0};
    // A negative timeout would make poll wait for ever, so a deadline already past becomes a
    // single check.
    return poll(&one, 1, std::max(timeoutMs, 0)) > 0;
}

} // namespace

RawLink::~RawLink() {
    close();
}

void RawLink::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void RawLink::finishSending() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_WR);
}

bool RawLink::connectTo(const QString& address, quint16 port, int timeoutMs) {
    const qint64 end = nowMs() + timeoutMs;
    const sockaddr_in to = addressOf(address, port);
    while (nowMs() < end) {
        // A new socket for each attempt, since one whose connect failed is not reused.
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
            adopt(fd);
            return true;
        }
        ::close(fd);
        // poll ignores a negative descriptor, so this is a 100 ms sleep between attempts.
        ready(-1, 0, 100); // the program may still be starting
    }
    return false;
}

// Closes any socket held before; TCP_NODELAY sends small writes at once, and non-blocking mode
// keeps offer() and take() from waiting.
void RawLink::adopt(int fd) {
    close();
    m_fd = fd;
    m_closed = false;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    makeNonBlocking(fd);
}

qint64 RawLink::offer(const char* data, qint64 size) {
    // MSG_NOSIGNAL turns a dropped peer into an error instead of SIGPIPE; the result is never
    // negative, so callers can add it to a running total.
    const ssize_t n = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        m_closed = true; // the peer has dropped the connection
    return n > 0 ? n : 0;
}

bool RawLink::sendAll(const QByteArray& bytes, int timeoutMs) {
    const qint64 end = nowMs() + timeoutMs;
    qint64 sent = 0;
    while (sent < bytes.size()) {
        sent += offer(bytes.constData() + sent, bytes.size() - sent);
        // Waits for room only with the time left; once the deadline is past, ready() checks once
        // and the send gives up.
        if (sent < bytes.size() && !ready(m_fd, POLLOUT, static_cast<int>(end - nowMs())))
            return false;
    }
    return true;
}

QByteArray RawLink::take() {
    QByteArray bytes;
    char buffer[65536];
    ssize_t n = 0;
    // At most a megabyte at a time, so that a peer that sends on and on never keeps the other
    // waiting.
    while (bytes.size() < 1024 * 1024 && (n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
        bytes.append(buffer, n);
    // recv returning 0 means the peer closed its side; a loop stopped by EAGAIN or by the megabyte
    // cap leaves m_closed as it was.
    if (n == 0)
        m_closed = true;
    return bytes;
}

bool RawLink::waitFor(const QByteArray& text, int timeoutMs) {
    const qint64 end = nowMs() + timeoutMs;
    // A fresh counter, so only bytes read during this call can match.
    TextCounter counter(text);
    do {
        if (counter.add(take()) > 0)
            return true;
    } while (!m_closed && ready(m_fd, POLLIN, static_cast<int>(end - nowMs())));
    return false;
}

bool RawLink::readCounting(TextCounter& counter, qint64& count, qint64 want, int timeoutMs) {
    const qint64 end = nowMs() + timeoutMs;
    while (true) {
        count += counter.add(take());
        // A negative want means read until the peer closes; otherwise until count reaches want,
        // failing early if the peer closes first.
        if (want < 0 ? m_closed : count >= want)
            return true;
        if (nowMs() >= end || (m_closed && want >= 0))
            return false;
        // Waits at most 100 ms, so the deadline and a closed peer are noticed soon.
        ready(m_fd, POLLIN, static_cast<int>(std::min<qint64>(end - nowMs(), 100)));
    }
}

qint64 TextCounter::add(const QByteArray& bytes) {
    if (m_text.isEmpty() || bytes.isEmpty())
        return 0;
    // The carry holds the last size-1 bytes seen, too short for a whole match, so a match split
    // across chunks counts once: with text "OK\n", chunks "xO" and "K\n" give carry "xO" and then
    // one match in "xOK\n".
    const QByteArray joined = m_carry + bytes;
    qint64 count = 0;
    // The search resumes after each match, so matches never overlap.
    for (qsizetype at = joined.indexOf(m_text); at >= 0;
         at = joined.indexOf(m_text, at + m_text.size()))
        ++count;
    m_carry = joined.right(m_text.size() - 1);
    return count;
}

RawListener::~RawListener() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawListener::listen(const QString& address, quint16 port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    // SO_REUSEADDR lets a port just released by an earlier test be bound again.
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at = addressOf(address, port);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(m_fd, 8) != 0)
        return false;
    socklen_t size = sizeof at;
    // Reads back the port the kernel chose when port 0 was given.
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size);
    m_port = ntohs(at.sin_port);
    return true;
}

int RawListener::accept(int timeoutMs) {
    if (!ready(m_fd, POLLIN, timeoutMs))
        return -1;
    // The accepted socket is left blocking; -1 when nothing came in time.
    return ::accept(m_fd, nullptr, nullptr);
}

namespace LinkFlood {

double ResidentMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest rank: five values at 0.9 give 0.9*4+0.5 = 4.1, index 4, the largest.
    const auto at = static_cast<std::size_t>(fraction * double(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

namespace {

// The flood and the questions, run until both are done.
class Runner {
public:
    Runner(RawLink& flooder, RawLink& asker, const Plan& plan, qint64 pid)
        : m_flooder(flooder), m_asker(asker), m_plan(plan), m_pid(pid), m_answers(plan.answer),
          m_echoes(plan.echo) {
        // The block holds whole units, so an offset taken modulo its size stays in step with the
        // units.
        while (m_block.size() < 64 * 1024)
            m_block += plan.floodUnit;
        m_out.residentBeforeMb = ResidentMb(pid);
        m_out.residentMostMb = m_out.residentBeforeMb;
    }

    Outcome run() {
        const qint64 start = nowMs();
        m_nextAskMs = start;
        // The flood, while the asker asks.
        while (m_sent < m_plan.floodBytes && nowMs() - start < m_plan.floodMs &&
               !m_flooder.closed())
            step(true, false);
        m_out.floodLastedMs = nowMs() - start;
        // Set only when the flooder's peer closed the link.
        if (m_flooder.closed())
            m_out.flooderDroppedAfterMs = nowMs() - start;
        // The last message is finished, the flooder reads if its answers are what shows that
        // the flood was taken in, and the asks go on until every message has shown.
        m_sent += finishUnit();
        m_out.unitsSent = m_sent / m_plan.floodUnit.size();
        drain([this] { return allShown(); }, [this] { return m_out.echoes; });
        // The last questions are answered too.
        m_asking = false;
        drain([this] { return m_asked.empty(); },
              [this] { return static_cast<qint64>(m_out.answerMs.size()); });
        m_out.unanswered = static_cast<int>(m_asked.size());
        return m_out;
    }

private:
    // Steps until done, or until shown has not moved for the drain time.
    template <typename Done, typename Shown> void drain(const Done& done, const Shown& shown) {
        // The drain time restarts whenever shown moves, so only a stall of drainMs ends a slow but
        // steady drain.
        qint64 movedAt = nowMs();
        qint64 last = shown();
        while (!done() && nowMs() - movedAt < m_plan.drainMs) {
            step(false, true);
            if (shown() != last) {
                last = shown();
                movedAt = nowMs();
            }
        }
    }

    // A flooder that has been dropped can be shown nothing more.
    bool allShown() const {
        // Done when no echo is expected, when every unit has been echoed, or when echoes come on
        // the flooder and it is gone.
        return m_plan.echo.isEmpty() || m_out.echoes >= m_out.unitsSent ||
               (m_plan.echoAtFlooder && m_flooder.closed());
    }

    qint64 finishUnit() {
        // A unit of 10 bytes with 1234 sent: 1234 % 10 = 4, rest (10-4) % 10 = 6; with 1230 sent
        // the rest is 0.
        const qint64 rest =
            (m_plan.floodUnit.size() - m_sent % m_plan.floodUnit.size()) % m_plan.floodUnit.size();
        const QByteArray tail = m_plan.floodUnit.right(rest);
        qint64 sent = 0;
        const qint64 end = nowMs() + m_plan.drainMs;
        while (sent < tail.size() && nowMs() < end && !m_flooder.closed()) {
            sent += m_flooder.offer(tail.constData() + sent, tail.size() - sent);
            if (sent < tail.size())
                step(false, true);
        }
        return sent;
    }

    void ask() {
        const qint64 now = nowMs();
        if (!m_asking || now < m_nextAskMs)
            return;
        // Spaces questions askEveryMs apart; each one's send time queues in m_asked.
        m_nextAskMs = now + m_plan.askEveryMs;
        m_asked.push_back(nowNs());
        m_asker.sendAll(m_plan.question, 1000);
        m_out.residentMostMb = std::max(m_out.residentMostMb, ResidentMb(m_pid));
    }

    void readAsker() {
        const qint64 now = nowNs();
        const QByteArray bytes = m_asker.take();
        // Each counted answer settles the oldest question; answers beyond the questions waiting
        // are dropped.
        for (qint64 answers = m_answers.add(bytes); answers > 0 && !m_asked.empty(); --answers) {
            m_out.answerMs.push_back(double(now - m_asked.front()) / 1e6);
            m_asked.pop_front();
        }
        // Echoes are counted on the link the plan names.
        if (!m_plan.echoAtFlooder)
            m_out.echoes += m_echoes.add(bytes);
    }

    void readFlooder() {
        const QByteArray bytes = m_flooder.take();
        if (m_plan.echoAtFlooder)
            m_out.echoes += m_echoes.add(bytes);
    }

    // One wait on the sockets: the flooder writes or reads (once the flood is over, so that what
    // waits for it moves on), the asker asks and reads.
    void step(bool flooding, bool flooderReads) {
        ask();
        // The asker is always watched for answers; the flooder's events depend on the phase.
        pollfd fds[2] = {{m_asker.fd(), POLLIN, 0}, {m_flooder.fd(), 0, 0}};
        if (flooding)
            fds[1].events |= POLLOUT;
        if (flooderReads && !m_flooder.closed())
            fds[1].events |= POLLIN;
        // While asking, poll wakes in time for the next question.
        const int wait =
            m_asking ? static_cast<int>(std::max<qint64>(m_nextAskMs - nowMs(), 0)) : 100;
        if (poll(fds, 2, wait) <= 0)
            return;
        if (fds[0].revents & POLLIN)
            readAsker();
        if (flooderReads && (fds[1].revents & POLLIN))
            readFlooder();
        if (flooding && (fds[1].revents & POLLOUT)) {
            const qint64 at = m_sent % m_block.size();
            // With a 65536-byte block and 70000 sent: offset 4464, want the smaller of 61072 and
            // the flood bytes left.
            const qint64 want = std::min(m_block.size() - at, m_plan.floodBytes - m_sent);
            m_sent += m_flooder.offer(m_block.constData() + at, want);
        }
    }

    RawLink& m_flooder;
    RawLink& m_asker;
    const Plan& m_plan;
    qint64 m_pid;
    QByteArray m_block;
    qint64 m_sent = 0;
    qint64 m_nextAskMs = 0;
    bool m_asking = true;
    // Send times of unanswered questions, oldest first.
    std::deque<qint64> m_asked;
    TextCounter m_answers;
    TextCounter m_echoes;
    Outcome m_out;
};

} // namespace

Outcome Run(RawLink& flooder, RawLink& asker, const Plan& plan, qint64 pid) {
    return Runner(flooder, asker, plan, pid).run();
}

} // namespace LinkFlood
