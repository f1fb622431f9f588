#include "ColdBreakPlay.h"

#include "BenchSupport.h"
#include "BenchTone.h"
#include "FakePlayoutClient.h"
#include "HeardSound.h"
#include "HeardStarts.h"
#include "MonitorRecorder.h"
#include "NetworkProgramUnderTest.h"
#include "PrivateSoundServer.h"
#include "SinkControl.h"
#include "UnjudgedCases.h"

#include <QDateTime>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using BenchSupport::steadyNs;
using BenchSupport::waitFor;

namespace {

constexpr quint16 kControlPort = 16979;
// How long the server leaves a sink idle before it suspends it: a desktop's default is a few
// seconds; a second is enough for a fresh program's first break to find it awake.
constexpr int kSuspendAfterSeconds = 1;
constexpr int kStartMs = NetworkProgramUnderTest::kStartMs;
using ColdBreakPlay::kMaxGoalMs;
using ColdBreakPlay::kMedianGoalMs;
constexpr qint64 kHeardAfterNs = HeardStarts::kHeardWithinNs + BenchTone::kToneNs + 100'000'000;

// A whole minute far enough ahead that the break is still to come when the run ends.
QDateTime firstBreak() {
    QDateTime next = QDateTime::currentDateTime().addSecs(600);
    next.setTime(QTime(next.time().hour(), next.time().minute()));
    return next;
}

// How a case's programs meet the sink and when their first break comes.
struct Case {
    PrivateSoundServer::Sinks Sinks;
    MonitorRecorder::Sink Recorded;
    // The monitor's recorder asks the sink for a short latency: joined only once the program's
    // device is open, it leaves the sink to wake for that opening at its own idle latency, as
    // nothing on a station asks for less before the program does. Such a sink is no pipe sink
    // (a pipe sink idles at a few ms): the monitor alone dates the start.
    bool RecorderJoinsAfterOpening;
    // Each run's LOG GO this much later after the grant than the run's before it.
    int GoLaterEachRunMs;
    const char* Name;
    const char* Said;
};

const Case kCases[] = {
    {PrivateSoundServer::Sinks::Pipe, MonitorRecorder::Sink::MaySuspend, false, 0,
     "suspended pipe sink",
     "the sink suspended when the program started, suspending after 1 s idle"},
    {PrivateSoundServer::Sinks::Pipe, MonitorRecorder::Sink::KeptAwake, false, 0,
     "pipe sink kept awake", "the sink kept awake"},
    {PrivateSoundServer::Sinks::Null, MonitorRecorder::Sink::MaySuspend, true, 500,
     "null sink woken by the opening",
     "the sink suspended when the program started, suspending after 1 s idle, and woken by "
     "the program's opening at the 2 s it renders ahead while idle; each LOG GO 0.5 s later "
     "after the grant than the one before"},
};

// One fresh program's first LOG GO; the onset heard, late where it lost its beginning, or why
// it could not measure.
struct Run {
    HeardSound Heard;
    qint64 GoNs = 0;
    bool SinkSuspendedAtGo = false;
    QString Why;
};

// The recorder of the whole case, or one of the run's own once the program's device is open.
const MonitorRecorder* recorderOfRun(const MonitorRecorder* ofCase,
                                     std::unique_ptr<MonitorRecorder>& ofRun, QString& why) {
    if (ofCase)
        return ofCase;
    if (!waitFor([] { return SinkControl::StreamCount() > 0; }, kStartMs)) {
        why = QStringLiteral("the program did not open its sound device");
        return nullptr;
    }
    ofRun = std::make_unique<MonitorRecorder>();
    if (!ofRun->IsRecording()) {
        why = QStringLiteral("the sink's monitor cannot be recorded");
        return nullptr;
    }
    return ofRun.get();
}

Run playFirstBreak(const QString& address, const MonitorRecorder* caseRecorder, int goAfterMs) {
    Run run;
    NetworkProgramUnderTest program(address);
    program.setDebugLevel(QStringLiteral("NORMAL"));
    program.keepStandardError();
    const NetworkProgramUnderTest::Keys keys{
        {"General/GUID", "{BENCH-COLD}"},
        {"Network/MasterMode", "1"},
        {"Network/MasterTavrinControlPort", QString::number(kControlPort)}};
    DemoProfile::Options demo;
    demo.ProfileName = QStringLiteral("Bench");
    demo.FirstBreak = firstBreak();
    if (!program.makeProfile(demo, keys) || !BenchTone::WriteOverCarts(program.root())) {
        run.Why = QStringLiteral("the profile could not be made");
        return run;
    }
    program.start();
    // The play-out system is there before the program: it takes control as soon as the program
    // listens, which is once its main window shows, and plays at once.
    FakePlayoutClient playout;
    const bool linked = waitFor(
        [&] {
            if (!playout.isConnected())
                playout.connectTo(address, kControlPort, 50);
            return playout.isConnected() || !program.running();
        },
        kStartMs);
    playout.hello(QStringLiteral("Bench"), QStringLiteral("Play-out"));
    playout.requestControl();
    if (!linked || !waitFor([&] { return playout.granted() || !program.running(); }, kStartMs) ||
        !playout.granted()) {
        run.Why = QStringLiteral("the program does not take the play-out system: ") +
                  QString::fromLocal8Bit(program.process().readAllStandardError());
        return run;
    }
    std::unique_ptr<MonitorRecorder> runRecorder;
    const MonitorRecorder* recorder = recorderOfRun(caseRecorder, runRecorder, run.Why);
    if (!recorder)
        return run;
    const qint64 goAtNs = steadyNs() + qint64(goAfterMs) * 1'000'000;
    waitFor([&] { return steadyNs() >= goAtNs; }, goAfterMs + 1000);
    run.SinkSuspendedAtGo = SinkControl::State() == QLatin1String("SUSPENDED");
    run.GoNs = steadyNs();
    playout.send(QStringLiteral("LOG GO"));
    const qint64 heardByNs = run.GoNs + kHeardAfterNs;
    if (!waitFor([&] { return recorder->RecordedUntilNs() >= heardByNs; }, 10000)) {
        run.Why = QStringLiteral("the sink's monitor stopped recording");
        return run;
    }
    if (!program.debugLog().contains(QLatin1String("Main window shown"))) {
        run.Why = QStringLiteral("the program took control before its main window showed");
        return run;
    }
    run.Heard = HeardSound::Find(*recorder, run.GoNs, heardByNs, BenchTone::kToneNs);
    return run;
}

// The runs of one case; false when it could not go on, said on standard error. met turns false
// where a goal was missed; unjudged notes the case where its starts could not all be judged, its
// goals judged on the rest.
bool measureRuns(const QString& address, const Case& c, int runs, bool& met,
                 UnjudgedCases& unjudged) {
    std::unique_ptr<MonitorRecorder> caseRecorder;
    if (!c.RecorderJoinsAfterOpening) {
        caseRecorder = std::make_unique<MonitorRecorder>(QByteArray(), c.Recorded);
        if (!caseRecorder->IsRecording()) {
            std::fprintf(stderr, "the sink's monitor cannot be recorded\n");
            return false;
        }
    }
    const bool keptAwake = c.Recorded == MonitorRecorder::Sink::KeptAwake;
    HeardStarts heard;
    int suspendedAtGo = 0;
    QStringList late;
    for (int n = 0; n < runs; ++n) {
        if (!keptAwake && !PrivateSoundServer::WaitUntilSuspended()) {
            std::fprintf(stderr, "the sink did not suspend\n");
            return false;
        }
        const Run run = playFirstBreak(address, caseRecorder.get(), n * c.GoLaterEachRunMs);
        if (!run.Why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(run.Why));
            return false;
        }
        const std::optional<double> heardMs =
            heard.Add(run.Heard, run.GoNs, QStringLiteral("run %1").arg(n + 1));
        suspendedAtGo += run.SinkSuspendedAtGo ? 1 : 0;
        if (heardMs && *heardMs > kMaxGoalMs)
            late << QStringLiteral("run %1: LOG GO %2 ms after the grant, the sink %3 at it: heard "
                                   "%4 ms after it")
                        .arg(n + 1)
                        .arg(n * c.GoLaterEachRunMs)
                        .arg(run.SinkSuspendedAtGo ? "suspended" : "awake")
                        .arg(*heardMs, 0, 'f', 2);
    }
    std::printf("A fresh program's first LOG GO, sent as soon as its main window shows, to its "
                "onset heard at the sink's monitor, %s, %d runs (the sink suspended at %d of "
                "the LOG GOs, awake at the others):\n",
                c.Said, runs, suspendedAtGo);
    const BenchSupport::Spread spread =
        BenchSupport::printSpread("  LOG GO to the onset heard", heard.Ms(), "ms");
    heard.Print("  ");
    for (const QString& said : late)
        std::printf("  later than %.0f ms: %s\n", kMaxGoalMs, qPrintable(said));
    unjudged.Note(QString::fromUtf8(c.Name), heard, c.Sinks == PrivateSoundServer::Sinks::Pipe,
                  "  ");
    met = UnjudgedCases::Goal(heard,
                              heard.NotWhole() == 0 && spread.Median <= kMedianGoalMs &&
                                  spread.Max <= kMaxGoalMs,
                              "every first break heard whole, median <= 10 ms, max <= 30 ms") &&
          met;
    return true;
}

} // namespace

namespace ColdBreakPlay {

bool Measure(int runs, bool& met, UnjudgedCases& unjudged) {
    const QString address = BenchSupport::benchAddress(0, RunLoopbackAddress(2));
    if (address.isEmpty()) {
        std::fprintf(stderr, "BENCH_ADDRESS is no IPv4 address\n");
        return false;
    }
    for (const Case& c : kCases) {
        // A server of the case's own: one whose sink has idled at its own latency since it began.
        const PrivateSoundServer server({}, c.Sinks, {}, PrivateSoundServer::Use::ThisProcess,
                                        kSuspendAfterSeconds);
        if (!server.IsRunning() || SinkControl::State().isEmpty()) {
            std::fprintf(stderr, "no private PulseAudio server runs here\n");
            return false;
        }
        if (!measureRuns(address, c, runs, met, unjudged))
            return false;
    }
    return true;
}

} // namespace ColdBreakPlay
