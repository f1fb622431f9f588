#include "ControlLinkStart.h"

#include "EventLoopWait.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"

#include <QElapsedTimer>

namespace ControlLinkStart {

namespace {

// The debug log's lines that say where the start and the store's first read are.
const QString kWindowShown = QStringLiteral("Main window shown");
const QString kWorkWaits = QStringLiteral("Work waits until the item store answers");
const QString kStoreAnswers = QStringLiteral("The item store answers");

} // namespace

Watched Watch(const NetworkProgramUnderTest& program, const QString& address, quint16 port,
              int answersAfter) {
    Watched watched;
    FakePlayoutClient asker;
    if (!asker.connectAsSoonAsListening(address, port, NetworkProgramUnderTest::kStartMs)) {
        watched.Failure = QStringLiteral("the control link did not come up");
        return watched;
    }
    asker.hello(QStringLiteral("Status"), QStringLiteral("Watch"));
    const auto ask = [&] {
        QElapsedTimer answered;
        answered.start();
        const int before = asker.statusAnswers();
        asker.askStatus();
        const bool came = RunEventLoopUntil([&] { return asker.statusAnswers() > before; },
                                            NetworkProgramUnderTest::kStartMs);
        watched.AnswerMs.push_back(double(answered.nsecsElapsed()) / 1e6);
        if (!came)
            watched.Failure = QStringLiteral("a status question was never answered");
        return came;
    };
    QElapsedTimer sinceUp;
    sinceUp.start();
    while (watched.ReadInMs < 0) {
        if (sinceUp.elapsed() > NetworkProgramUnderTest::kStartMs) {
            watched.Failure = QStringLiteral("the window did not show, or the read was not in");
            return watched;
        }
        if (!ask())
            return watched;
        const QString log = program.debugLog();
        if (watched.ShownMs < 0 && log.contains(kWindowShown))
            watched.ShownMs = sinceUp.elapsed();
        if (watched.ShownMs >= 0 && (log.contains(kStoreAnswers) || !log.contains(kWorkWaits)))
            watched.ReadInMs = sinceUp.elapsed();
    }
    for (int i = 0; i < answersAfter; ++i) {
        if (!ask())
            return watched;
    }
    const QString log = program.debugLog();
    watched.WaitedForTheStore = log.contains(kWorkWaits);
    const qsizetype answers = log.indexOf(kStoreAnswers);
    watched.WindowBeforeRead = answers >= 0 && log.indexOf(kWindowShown) < answers;
    return watched;
}

} // namespace ControlLinkStart
