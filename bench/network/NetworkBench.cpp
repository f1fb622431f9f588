// The network tree as a station runs it: every member is a network program of its own on a
// loopback address of its own, on the demo profile, with the communication log and the debug
// log on.
//
// flood  Lines from one slave through the master program to another slave: as fast as they
//        come (lines per second, the master's CPU over all its threads), then paced at the
//        goal's rate, where the lag of each line must stay small (no growing backlog). At the
//        end the master is stopped with SIGTERM and its communication log must hold every line.
// loggo  The play-out system tells the master "LOG GO"; the time to the first sample heard on
//        each of eight slave programs, beside bare processes doing the least a master and its
//        slaves do (see LogGoBench).
// hostile  A slave asks for the break lengths of the longest range a program takes (a year,
//        with a source log for every day of it), then another sends a megabyte of bare line
//        ends; meanwhile a third slave asks "?" every 10 ms and notes how long each answer
//        takes: the program must go on serving it (see AnswerTimes).
// relay  A slave floods lines that are relayed to every other slave while one slave never reads;
//        the master's resident growth from before its warm heap was touched (ResidentGrowth)
//        and the answers to a third slave's "?" every 10 ms (AnswerTimes).
//
// Exits 1 when a goal is missed or the program fails a part (loses a line, leaves one
// unanswered), 2 when it cannot measure (a program that does not start or take its slaves).
//
// network_bench [flood|loggo|hostile|relay] [--debug=MAX|NORMAL] [--rounds=<LOG GO rounds>]
//               [--program=<another build of the network program>]
// (every part unless told; the debug log at its normal level unless told; the programs listen
// on BENCH_ADDRESS and the addresses after it when the environment names one)
#include "AnswerTimes.h"
#include "BenchSupport.h"
#include "CpuWait.h"
#include "DataRoot.h"
#include "DemoProfile.h"
#include "LineFramer.h"
#include "LogGoBench.h"
#include "NetworkProgramUnderTest.h"
#include "ResidentGrowth.h"
#include "StandingLoad.h"
#include "TreeMembers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::spreadOf;
using BenchSupport::steadyNs;
using BenchSupport::waitFor;
using Program = NetworkProgramUnderTest;
using TreeMembers::firstBreak;
using TreeMembers::runBuildUnderBench;

namespace {

constexpr double kLinesPerSecondGoal = 100000.0;
constexpr int kFloodRuns = 5;
constexpr int kFloodLines = 200000;
constexpr int kPacedSeconds = 5;
constexpr double kLagGoalMs = 250.0;
using TreeMembers::kStartMs;
constexpr int kHostileRuns = 3;
constexpr int kBareLineEnds = 1 << 20;
constexpr int kPingMs = 10;
constexpr int kHostileTimeoutMs = 300000;
// The days of the longest range of break lengths a program answers.
constexpr int kBreakLengthRangeDays = 366;
constexpr int kRelaySeconds = 20;
constexpr double kRelayLinesPerSecond = 100000.0;
constexpr double kRelayGrowthGoalMb = 32.0;

// A slave on a raw socket: the sender of the flood, or its receiver, which checks the order
// and notes the lag of paced lines from the send time they carry.
class RawSlave {
public:
    bool connectTo(const QString& address, const QString& guid) {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { read(); });
        // The program may still be starting: try until it listens.
        const bool connected = waitFor(
            [&] {
                if (m_socket.state() == QAbstractSocket::UnconnectedState)
                    m_socket.connectToHost(address, 6931);
                return m_socket.state() == QAbstractSocket::ConnectedState;
            },
            kStartMs);
        if (connected)
            send(QStringLiteral("+Connected AppName=\"TavrinNet3\" Version=\"3.0.1\" GUID=\"%1\"")
                     .arg(guid)
                     .toLatin1());
        return connected;
    }
    void send(const QByteArray& line) { m_socket.write(line + "\r\n"); }
    void sendRaw(const QByteArray& bytes) { m_socket.write(bytes); }
    qint64 unsent() const { return m_socket.bytesToWrite(); }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Questions asked and not yet answered.
    std::size_t unanswered() const { return m_pingsSent.size(); }
    // Takes nothing more from the system: what the master sends waits on its side.
    void stopReading() {
        m_socket.setReadBufferSize(1);
        QObject::disconnect(&m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    }
    // Asks "?"; the time to its answer goes to answerMs.
    void ping() {
        m_pingsSent.push_back(steadyNs());
        send("?");
        // Sent now, not once the bench's event loop next runs: its wait is not the program's.
        m_socket.flush();
    }
    // The time since the oldest "?" still unanswered, 0 when none waits.
    double waitingMs() const {
        return m_pingsSent.empty() ? 0.0 : double(steadyNs() - m_pingsSent.front()) / 1e6;
    }

    int received = 0;
    bool inOrder = true;
    std::vector<double> lagMs;
    int failed = 0; // lines that begin "+FAIL"
    // Takes every line received for a "+FAIL" without reading it: a flood's answers cost the
    // bench little, so that it can ask and hear at once.
    bool onlyCountLines = false;
    // Reads only the answers to its "?", however much else it is sent.
    bool onlyAnswers = false;
    std::vector<double> answerMs;
    // When the question answered last of all was asked (steadyNs), and how long it waited, to
    // find what held it.
    qint64 slowestAskedNs = 0;
    double slowestMs() const { return m_slowestMs; }
    void forgetAnswers() {
        answerMs.clear();
        slowestAskedNs = 0;
        m_slowestMs = 0.0;
    }

private:
    // The oldest question still waiting is answered now.
    void answered(qint64 now) {
        const double ms = double(now - m_pingsSent.front()) / 1e6;
        if (answerMs.empty() || ms > m_slowestMs) {
            m_slowestMs = ms;
            slowestAskedNs = m_pingsSent.front();
        }
        answerMs.push_back(ms);
        m_pingsSent.pop_front();
    }

    void read() {
        const qint64 now = steadyNs();
        if (onlyCountLines) {
            failed += int(m_socket.readAll().count('\n'));
            return;
        }
        if (onlyAnswers) {
            // The "*" lines among what passes by, found without cutting every line.
            const QByteArray bytes = m_carry + m_socket.readAll();
            for (qsizetype at = bytes.indexOf("\n*\r"); at >= 0 && !m_pingsSent.empty();
                 at = bytes.indexOf("\n*\r", at + 1))
                answered(now);
            m_carry = bytes.right(2);
            return;
        }
        for (const auto& piece : m_framer.append(QString::fromLatin1(m_socket.readAll()))) {
            if (piece.text.startsWith(QLatin1String("+FAIL"))) {
                ++failed;
                continue;
            }
            if (piece.text == QLatin1String("*") && !m_pingsSent.empty()) {
                answered(now);
                continue;
            }
            const QStringList words = piece.text.split(QLatin1Char(' '));
            if (words.size() < 2 || !words[0].startsWith(QLatin1String("ZZ")))
                continue;
            if (words[1].toInt() != received)
                inOrder = false;
            ++received;
            if (words.size() > 2)
                lagMs.push_back(double(now - words[2].toLongLong()) / 1e6);
        }
    }

    QTcpSocket m_socket;
    LineFramer m_framer;
    std::deque<qint64> m_pingsSent;
    // What the last read ended with; the first read begins a line, so that an answer that comes
    // before anything else is found too.
    QByteArray m_carry = "\n";
    double m_slowestMs = 0.0;
};

// The master program, taking slaves, with raw slaves connected under their GUIDs; once the
// master has logged the last of them its greetings are answered and the links are up.
bool startWithSlaves(const char* part, Program& master,
                     std::initializer_list<std::pair<RawSlave*, QString>> slaves) {
    runBuildUnderBench(master);
    if (!TreeMembers::make(master, "{BENCH-MASTER}", {{"AllowSlaveConnections", "1"}},
                           firstBreak()))
        return false;
    master.start();
    for (const auto& [slave, guid] : slaves) {
        if (!slave->connectTo(master.address(), guid)) {
            std::fprintf(stderr, "%s: the master does not take slaves\n", part);
            return false;
        }
    }
    const QString last = (slaves.end() - 1)->second;
    waitFor([&] { return master.communicationLog().contains(last); }, kStartMs);
    return true;
}

// Lines at a steady rate for a while, each made from its number and the moment it is sent;
// gives how many were sent.
int sendPaced(RawSlave& from, int seconds, double linesPerSecond,
              const std::function<QByteArray(int, qint64)>& lineOf) {
    const qint64 start = steadyNs();
    const qint64 end = start + qint64(seconds) * 1000000000;
    int sent = 0;
    waitFor(
        [&] {
            const qint64 now = steadyNs();
            const auto due =
                static_cast<int>(double(std::min(now, end) - start) / 1e9 * linesPerSecond);
            QByteArray chunk;
            for (; sent < due; ++sent)
                chunk += lineOf(sent, now);
            if (!chunk.isEmpty())
                from.sendRaw(chunk);
            return now >= end;
        },
        seconds * 1000 + 5000);
    return sent;
}

QByteArray floodOf(int lines) {
    QByteArray data;
    data.reserve(lines * 24);
    for (int i = 0; i < lines; ++i)
        data += "ZZFLOOD " + QByteArray::number(i) + "\r\n";
    return data;
}

bool floodRun(Program& master, RawSlave& from, RawSlave& to, std::vector<double>& rates,
              std::vector<double>& cpuPerLine) {
    const QByteArray data = floodOf(kFloodLines);
    to.received = 0;
    const qint64 pid = master.process().processId();
    const double cpuBefore = BenchSupport::threadCpuSeconds(pid);
    const qint64 start = steadyNs();
    from.sendRaw(data);
    if (!waitFor([&] { return to.received == kFloodLines; }, 300000))
        return false;
    const double seconds = double(steadyNs() - start) / 1e9;
    rates.push_back(kFloodLines / seconds);
    cpuPerLine.push_back((BenchSupport::threadCpuSeconds(pid) - cpuBefore) / kFloodLines * 1e6);
    return to.inOrder;
}

// Lines at the goal's rate, each carrying the moment it was handed to the socket.
bool pacedRun(RawSlave& from, RawSlave& to, int& sent) {
    to.received = 0;
    to.lagMs.clear();
    sent = sendPaced(
        from, kPacedSeconds, kLinesPerSecondGoal, [](int number, qint64 now) -> QByteArray {
            return "ZZPACE " + QByteArray::number(number) + ' ' + QByteArray::number(now) + "\r\n";
        });
    return waitFor([&] { return to.received == sent; }, 60000) && to.inOrder;
}

int countOf(const QString& text, const QString& part) {
    int count = 0;
    for (qsizetype at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + 1))
        ++count;
    return count;
}

int flood() {
    Program master(TreeMembers::address(2));
    RawSlave from;
    RawSlave to;
    if (!startWithSlaves("flood", master, {{&from, "{FROM}"}, {&to, "{TO}"}}))
        return BenchSupport::cannotMeasure(
            "flood: the master program did not start and take its slaves");

    std::vector<double> rates;
    std::vector<double> cpuPerLine;
    for (int run = 0; run < kFloodRuns; ++run) {
        if (!floodRun(master, from, to, rates, cpuPerLine))
            return BenchSupport::failed("flood: lines lost or out of order");
    }
    int paced = 0;
    if (!pacedRun(from, to, paced))
        return BenchSupport::failed("flood: paced lines lost or out of order");
    const Spread rate = spreadOf(rates);
    const Spread cpu = spreadOf(cpuPerLine);
    const Spread lag = spreadOf(to.lagMs);
    std::printf("flood (debug level %s): %d runs of %d lines from one slave through the master "
                "program to another\n",
                qPrintable(TreeMembers::choices().DebugLevel), kFloodRuns, kFloodLines);
    std::printf("  lines per second: min %.0f, median %.0f, max %.0f (goal >= %.0f)\n", rate.Min,
                rate.Median, rate.Max, kLinesPerSecondGoal);
    std::printf("  master's CPU per line, all threads: min %.2f us, median %.2f us, max %.2f us\n",
                cpu.Min, cpu.Median, cpu.Max);
    std::printf("  paced at %.0f lines/s for %d s: lag min %.2f ms, median %.2f ms, max %.2f ms "
                "(goal: max <= %.0f ms)\n",
                kLinesPerSecondGoal, kPacedSeconds, lag.Min, lag.Median, lag.Max, kLagGoalMs);

    master.stop();
    const QString log = master.communicationLog();
    const int logged = countOf(log, QStringLiteral(":ZZFLOOD ")) + countOf(log, ":ZZPACE ");
    const int expected = kFloodRuns * kFloodLines + paced;
    std::printf("  communication log after SIGTERM: %d of %d lines\n", logged, expected);
    bool met = BenchSupport::goal(rate.Median >= kLinesPerSecondGoal,
                                  "median >= 100,000 lines per second");
    met =
        BenchSupport::goal(lag.Max <= kLagGoalMs, "paced lines never more than 250 ms late") && met;
    met = BenchSupport::goal(logged == expected, "every line in the communication log") && met;
    return BenchSupport::exitStatus(met);
}

// How long the asking slave waited for each answer while the hostile line or flood was
// handled; the longest wait of the run is kept.
struct HostileRun {
    double handledMs = 0.0;
    double longestWaitMs = 0.0;
    // Over the slowest answer: the master's main thread and the bench's own.
    CpuWait::Span masterOverSlowest;
    CpuWait::Span benchOverSlowest;
};

// Whether the slowest answer's time went to the program's work or to waiting for a CPU.
void printWaitOver(const char* what, double slowestMs, const CpuWait::Span& master,
                   const CpuWait::Span& bench) {
    if (!master.known || !bench.known) {
        std::printf("  %s: the scheduler's counts could not be read\n", what);
        return;
    }
    std::printf("  %s (%.1f ms; over %.1f ms sampled): the master's main thread ran %.1f ms and "
                "waited %.1f ms for a CPU; the bench's own thread ran %.1f ms and waited %.1f ms\n",
                what, slowestMs, master.spanMs, master.cpuMs, master.waitMs, bench.cpuMs,
                bench.waitMs);
}

bool hostileRun(RawSlave& from, RawSlave& asking, const QByteArray& bytes, int answers,
                qint64 masterPid, HostileRun& run) {
    from.failed = 0;
    asking.forgetAnswers();
    CpuWait master(masterPid);
    CpuWait bench(QCoreApplication::applicationPid());
    QTimer pings;
    QObject::connect(&pings, &QTimer::timeout, [&] {
        const qint64 now = steadyNs();
        master.Sample(now);
        bench.Sample(now);
        asking.ping();
    });
    pings.start(kPingMs);
    const qint64 start = steadyNs();
    from.sendRaw(bytes);
    const bool handled = waitFor([&] { return from.failed >= answers; }, kHostileTimeoutMs);
    run.handledMs = double(steadyNs() - start) / 1e6;
    pings.stop();
    // The last asks are answered too before the run counts.
    run.longestWaitMs = asking.waitingMs();
    waitFor([&] { return asking.waitingMs() == 0.0; }, kHostileTimeoutMs);
    const qint64 end = steadyNs();
    master.Sample(end);
    bench.Sample(end);
    const qint64 answeredNs = asking.slowestAskedNs + qint64(asking.slowestMs() * 1e6);
    run.masterOverSlowest = master.Between(asking.slowestAskedNs, answeredNs);
    run.benchOverSlowest = bench.Between(asking.slowestAskedNs, answeredNs);
    // A question never answered counts with its wait so far, as late as it is at least.
    if (const double waiting = asking.waitingMs(); waiting > 0.0)
        asking.answerMs.push_back(waiting);
    for (const double ms : asking.answerMs)
        run.longestWaitMs = std::max(run.longestWaitMs, ms);
    return handled && from.failed == answers;
}

// A station that keeps its source logs: a log for every day of the year up to today, each a
// copy of the demo's log of tomorrow (36 breaks). Gives the range of days they cover.
std::optional<QByteArray> writeYearOfLogs(const Program& master) {
    DataRoot::setRoot(master.root());
    const QDir folder(DemoProfile::SourceFolder());
    const QDate today = QDate::currentDate();
    const auto nameOf = [](const QDate& day) {
        return QStringLiteral("AD") + day.toString(QStringLiteral("yyMMdd")) +
               QStringLiteral(".log");
    };
    const QString tomorrow = folder.filePath(nameOf(today.addDays(1)));
    for (int back = 1; back < kBreakLengthRangeDays - 1; ++back) {
        const QString day = folder.filePath(nameOf(today.addDays(-back)));
        if (!QFile::exists(day) && !QFile::copy(tomorrow, day))
            return std::nullopt;
    }
    const QString first = today.addDays(2 - kBreakLengthRangeDays).toString(Qt::ISODate);
    const QString last = today.addDays(1).toString(Qt::ISODate);
    return QStringLiteral("GET LOG BLSR,%1T00:00:00,%2T23:59:59\r\n").arg(first, last).toLatin1();
}

int hostile() {
    Program master(TreeMembers::address(2));
    RawSlave from;
    RawSlave asking;
    if (!startWithSlaves("hostile", master, {{&from, "{FROM}"}, {&asking, "{ASKING}"}}))
        return BenchSupport::cannotMeasure(
            "hostile: the master program did not start and take its slaves");
    const std::optional<QByteArray> yearRange = writeYearOfLogs(master);
    if (!yearRange)
        return BenchSupport::cannotMeasure("hostile: the year of logs could not be written");
    // The master's questions of a new slave are in by now.
    BenchSupport::pause(500);
    from.onlyCountLines = true;

    const struct {
        const char* name;
        QByteArray bytes;
        int answers;
    } cases[] = {
        {"GET LOG BLSR over the longest range taken, a year with a log every day", *yearRange, 1},
        {"1 MB of bare line ends", QByteArray(kBareLineEnds, '\r'), kBareLineEnds},
    };
    bool met = true;
    for (const auto& hostileCase : cases) {
        std::vector<double> handled;
        std::vector<double> waits;
        std::vector<double> answers;
        double slowestMs = 0.0;
        HostileRun slowestRun;
        for (int n = 0; n < kHostileRuns; ++n) {
            HostileRun run;
            if (!hostileRun(from, asking, hostileCase.bytes, hostileCase.answers,
                            master.process().processId(), run)) {
                const QByteArray what =
                    QByteArray("hostile: ") + hostileCase.name + ": not every line answered";
                return BenchSupport::failed(what.constData());
            }
            handled.push_back(run.handledMs);
            waits.push_back(run.longestWaitMs);
            answers.insert(answers.end(), asking.answerMs.begin(), asking.answerMs.end());
            if (asking.slowestMs() >= slowestMs) {
                slowestMs = asking.slowestMs();
                slowestRun = run;
            }
        }
        const Spread handledSpread = spreadOf(handled);
        const Spread waitSpread = spreadOf(waits);
        std::printf("hostile: %s, %d runs (debug level %s)\n", hostileCase.name, kHostileRuns,
                    qPrintable(TreeMembers::choices().DebugLevel));
        std::printf("  every line answered after: min %.1f ms, median %.1f ms, max %.1f ms\n",
                    handledSpread.Min, handledSpread.Median, handledSpread.Max);
        std::printf("  longest wait of another slave's \"?\" in a run: min %.1f ms, median %.1f "
                    "ms, max %.1f ms\n",
                    waitSpread.Min, waitSpread.Median, waitSpread.Max);
        met = AnswerTimes::Hold("another slave's \"?\" in every run", answers) && met;
        printWaitOver("the slowest answer", slowestMs, slowestRun.masterOverSlowest,
                      slowestRun.benchOverSlowest);
    }
    return BenchSupport::exitStatus(met);
}

// The resident memory of a process in megabytes.
double residentMb(qint64 pid) {
    return BenchSupport::statusKb(pid, "VmRSS") / 1024.0;
}

int relay() {
    Program master(TreeMembers::address(2));
    RawSlave from;
    RawSlave asking;
    RawSlave sleeping;
    if (!startWithSlaves("relay", master,
                         {{&from, "{FROM}"}, {&asking, "{ASKING}"}, {&sleeping, "{SLEEPING}"}}))
        return BenchSupport::cannotMeasure(
            "relay: the master program did not start and take its slaves");
    // The growth counts from the settled program less its warm heap, once its start-up memory
    // is in.
    if (!master.waitUntilSettled())
        return BenchSupport::cannotMeasure("relay: the master's memory did not settle");
    sleeping.stopReading();
    from.onlyCountLines = true;
    asking.onlyAnswers = true;
    const qint64 pid = master.process().processId();
    const double residentBefore = residentMb(pid);
    double residentMost = residentBefore;

    CpuWait masterWait(pid);
    CpuWait benchWait(QCoreApplication::applicationPid());
    QTimer pings;
    QObject::connect(&pings, &QTimer::timeout, [&] {
        const qint64 now = steadyNs();
        masterWait.Sample(now);
        benchWait.Sample(now);
        asking.ping();
        residentMost = std::max(residentMost, residentMb(pid));
    });
    pings.start(kPingMs);
    const qint64 floodStart = steadyNs();
    sendPaced(from, kRelaySeconds, kRelayLinesPerSecond, [](int number, qint64) -> QByteArray {
        return "ZZRELAY " + QByteArray::number(number) +
               " the same text again for every slave below\r\n";
    });
    pings.stop();
    waitFor([&] { return asking.waitingMs() == 0.0 || !asking.connected(); }, kHostileTimeoutMs);
    masterWait.Sample(steadyNs());
    benchWait.Sample(steadyNs());
    const double residentAfter = residentMb(pid);
    // The slaves that read, however slowly, must be kept and answered throughout.
    const bool healthyKept = asking.connected() && from.connected();
    const double growth = ResidentGrowth::FromColdMb(residentBefore, residentMost);
    std::printf("relay: %d s of %.0f relayed lines/s from one slave while another never reads "
                "(debug level %s)\n",
                kRelaySeconds, kRelayLinesPerSecond, qPrintable(TreeMembers::choices().DebugLevel));
    std::printf("  master resident: %.1f MB settled, %.1f MB at most, %.1f MB after; grown %.1f MB "
                "from before its %.0f MB warm heap was touched\n",
                residentBefore, residentMost, residentAfter, growth, ResidentGrowth::kWarmHeapMb);
    bool met = BenchSupport::goal(growth <= kRelayGrowthGoalMb,
                                  "at most 32 MB grown from before the warm heap");
    std::printf("  %zu \"?\" asked, %zu unanswered\n", asking.answerMs.size() + asking.unanswered(),
                asking.unanswered());
    std::printf("  the slowest answer's \"?\" was asked %.1f s into the relay\n",
                double(asking.slowestAskedNs - floodStart) / 1e9);
    met = AnswerTimes::Hold("another slave's \"?\"", asking.answerMs) && met;
    const qint64 slowestAnsweredNs = asking.slowestAskedNs + qint64(asking.slowestMs() * 1e6);
    printWaitOver("the slowest answer", asking.slowestMs(),
                  masterWait.Between(asking.slowestAskedNs, slowestAnsweredNs),
                  benchWait.Between(asking.slowestAskedNs, slowestAnsweredNs));
    met = BenchSupport::goal(asking.unanswered() == 0, "every \"?\" answered") && met;
    master.stop();
    std::printf("  the one that never reads was %s\n",
                master.communicationLog().contains(QStringLiteral("Dropped:")) ? "disconnected"
                                                                               : "kept");
    return BenchSupport::exitStatus(BenchSupport::goal(healthyKept, "the slaves that read kept") &&
                                    met);
}

} // namespace

int main(int argc, char** argv) {
    if (!StandingLoad::RunBesideLoadIfAsked(argc, argv))
        return BenchSupport::cannotMeasure("the standing load could not be made");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QSet<QString> parts;
    int logGoRounds = 25;
    for (const QString& argument : application.arguments().mid(1)) {
        if (!argument.startsWith(QLatin1String("--")))
            parts.insert(argument);
        else if (argument.startsWith(QLatin1String("--program=")))
            TreeMembers::choices().Program = argument.mid(10);
        else if (argument.startsWith(QLatin1String("--debug=")))
            TreeMembers::choices().DebugLevel = argument.mid(8);
        else if (argument.startsWith(QLatin1String("--rounds=")))
            logGoRounds = std::max(1, argument.mid(9).toInt());
    }
    if (TreeMembers::address(2).isEmpty())
        return BenchSupport::cannotMeasure("BENCH_ADDRESS is no IPv4 address");
    const auto runs = [&](const char* part) { return parts.isEmpty() || parts.contains(part); };
    int result = 0;
    if (runs("flood"))
        result = BenchSupport::combinedStatus(result, flood());
    if (runs("loggo"))
        result = BenchSupport::combinedStatus(result, LogGoBench::Run(logGoRounds));
    if (runs("hostile"))
        result = BenchSupport::combinedStatus(result, hostile());
    if (runs("relay"))
        result = BenchSupport::combinedStatus(result, relay());
    return result;
}
