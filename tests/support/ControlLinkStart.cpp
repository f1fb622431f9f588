/*
 * Watches the network program's start from the control link by asking for its status one question
 * at a time and timing each answer. The steps are: connect as soon as the program listens, say
 * hello, then keep asking until the debug log shows the window, the store's first read and the
 * settled memory. After that it goes on asking for askPastMs more and finally reads the log once
 * more to learn whether work waited for the store.
 */
#include "ControlLinkStart.h"

#include "EventLoopWait.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"
#include "ProgramStartup.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

namespace ControlLinkStart {

namespace {

// The debug log's lines that say where the start and the store's first read are.
const QString kWindowShown = QStringLiteral("Main window shown");
// Matched with contains() on the whole debug log, so they must match the program's log text
// exactly.
const QString kWorkWaits = QStringLiteral("Work waits until the item store answers");
const QString kStoreAnswers = QStringLiteral("The item store answers");

} // namespace

Watched Watch(const NetworkProgramUnderTest& program, const QString& address, quint16 port,
              int askPastMs) {
    Watched watched;
    FakePlayoutClient asker;
    if (!asker.connectAsSoonAsListening(address, port, NetworkProgramUnderTest::kStartMs)) {
        watched.Failure = QStringLiteral("the control link did not come up");
        return watched;
    }
    // Taken right after the link is up; the other times in Watched count from sinceUp, started
    // just below.
    watched.UpAtNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    asker.hello(QStringLiteral("Status"), QStringLiteral("Watch"));
    QElapsedTimer sinceUp;
    sinceUp.start();
    double slowestMs = -1.0;
    // Times one question and keeps the slowest, with the time it was asked. An answer that never
    // comes within kStartMs sets Failure and stops the watch.
    const auto ask = [&] {
        QElapsedTimer answered;
        answered.start();
        const double askedAtMs = double(sinceUp.nsecsElapsed()) / 1e6;
        const int before = asker.statusAnswers();
        asker.askStatus();
        const bool came = RunEventLoopUntil([&] { return asker.statusAnswers() > before; },
                                            NetworkProgramUnderTest::kStartMs);
        const double tookMs = double(answered.nsecsElapsed()) / 1e6;
        if (tookMs > slowestMs) {
            slowestMs = tookMs;
            watched.SlowestAtMs = askedAtMs;
        }
        watched.AnswerMs.push_back(tookMs);
        if (!came)
            watched.Failure = QStringLiteral("a status question was never answered");
        return came;
    };
    // Work that waits for the store is given before the window shows: once it has shown, the
    // store answers when the log says so, or answered before anything asked.
    int answeredBeforeTheStore = 0;
    // Each round asks first and then reads the log, so every answer in this loop is checked
    // against the log as it stood just after it.
    while (watched.ReadInMs < 0 || watched.SettledMs < 0) {
        if (sinceUp.elapsed() > NetworkProgramUnderTest::kStartMs) {
            watched.Failure = QStringLiteral(
                "the window did not show, the read was not in or the memory did not settle");
            return watched;
        }
        if (!ask())
            return watched;
        const QString log = program.debugLog();
        if (!log.contains(kStoreAnswers))
            ++answeredBeforeTheStore;
        if (watched.ShownMs < 0 && log.contains(kWindowShown))
            watched.ShownMs = sinceUp.elapsed();
        // The read counts as in only after the window shows, and once the log either says the
        // store answers or has not said that work waits.
        if (watched.ReadInMs < 0 && watched.ShownMs >= 0 &&
            (log.contains(kStoreAnswers) || !log.contains(kWorkWaits)))
            watched.ReadInMs = sinceUp.elapsed();
        if (watched.SettledMs < 0 && log.contains(ProgramStartup::kMemorySettledLine))
            watched.SettledMs = sinceUp.elapsed();
    }
    // For example, ReadInMs 1200, SettledMs 1500 and askPastMs 3000 keep asking until 4500 ms
    // after the link was up.
    const qint64 untilMs = std::max(watched.ReadInMs, watched.SettledMs) + askPastMs;
    while (sinceUp.elapsed() < untilMs) {
        if (!ask())
            return watched;
    }
    const QString log = program.debugLog();
    watched.WaitedForTheStore = log.contains(kWorkWaits);
    // The count is gathered before it is known whether anything waited, so it is dropped when the
    // log never said work waits.
    watched.AnsweredWhileWaiting = watched.WaitedForTheStore ? answeredBeforeTheStore : 0;
    const qsizetype answers = log.indexOf(kStoreAnswers);
    // Compares where the first of each line stands in the log.
    watched.WindowBeforeRead = answers >= 0 && log.indexOf(kWindowShown) < answers;
    return watched;
}

} // namespace ControlLinkStart
