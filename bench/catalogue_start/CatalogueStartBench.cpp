// The network program's start on a station's catalogue (300,000 carts) with its cart groups
// holding carts, as the play-out system sees it on the control link: "!STATUS" asked one after
// the other from the moment the program listens until its window has shown, the catalogue's
// first read is in and the start's memory has settled, and for three seconds after (what comes
// of the read is taken in after the store answers). Each run starts the program afresh on a data
// root of its own. The case it is there for is questions answered while work waits for the
// read: a start whose read was in before anything could ask is not counted, and the catalogue
// doubles for the next start (up to 2,400,000 carts) until the questions wait. Beside it, taking
// turns with each start, exec to a listening port: the program's, from its exec to its control
// port taking the play-out system's connection, against bare_qt_window's, a bare Qt widgets
// program of the same size that listens as soon as its window shows, both asked the same way;
// and, for information, bare_qt_window_linked --words's: the bare program loading every shared
// library the network program loads, its window holding a menu bar and words, listening once
// its window has painted as the network program opens its links.
// Prints min, median and max of the answer times of each run and of every answer, and when the
// window showed, the read was in and the memory settled; exits 1 when an answer took more than
// 100 ms, the window showed only once the read was in, or the program's exec to listening took
// more than twice the bare program's (medians), 2 when it cannot measure, or when fewer starts
// than the runs asked had questions that waited for the read.
// Usage: catalogue_start_bench [--runs=<n>] [--carts=<n>] [--address=<listen address>]
//                              [--program=<network program>]
#include "BenchSupport.h"
#include "ControlLinkStart.h"
#include "FakePlayoutClient.h"
#include "NetworkProgramUnderTest.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kStationCarts = 300000;
constexpr int kMostCarts = 2400000;
constexpr double kAnswerGoalMs = 100.0;
constexpr double kListenGoalRatio = 2.0;
// Starts tried for each one asked, where the read is in before anything asks.
constexpr int kTriesPerRun = 3;

double msSince(qint64 startNs) {
    return double(BenchSupport::steadyNs() - startNs) / 1e6;
}

// The bare program's exec to its port taking a connection; nothing when it never listened.
std::optional<double> bareListens(const QString& address, const QString& file = BARE_QT_WINDOW,
                                  const QStringList& options = {}) {
    const quint16 port = FreePortOn(address);
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bare.setProcessEnvironment(environment);
    bare.setStandardOutputFile(QProcess::nullDevice());
    bare.setStandardErrorFile(QProcess::nullDevice());
    const qint64 start = BenchSupport::steadyNs();
    bare.start(file, QStringList{QStringLiteral("1024x720"),
                                 QStringLiteral("--listen=%1:%2").arg(address).arg(port)} +
                         options);
    FakePlayoutClient asker;
    const bool up =
        asker.connectAsSoonAsListening(address, port, NetworkProgramUnderTest::kStartMs);
    const double ms = msSince(start);
    asker.disconnectFromServer();
    bare.terminate();
    if (!bare.waitForFinished(10000))
        bare.kill();
    bare.waitForFinished(5000);
    return up ? std::optional(ms) : std::nullopt;
}

struct ProgramStart {
    ControlLinkStart::Watched Watched;
    double ListenMs = 0.0;
};

std::optional<ProgramStart> programStart(const BenchSupport::ProgramChoice& choice, int carts,
                                         QString& why) {
    NetworkProgramUnderTest program(choice.Address);
    if (choice.File != QStringLiteral(TAVRINNET3_PROGRAM))
        program.setProgram(choice.File);
    const quint16 port = FreePortOn(choice.Address);
    if (!program.makeProfile(NetworkProgramUnderTest::shortDemo(QStringLiteral("Catalogue")),
                             {{"Network/MasterMode", "1"},
                              {"Network/MasterTavrinControlPort", QString::number(port)}},
                             NetworkProgramUnderTest::CartGroupsOfTheDemo()) ||
        !program.addStationCarts(carts)) {
        why = QStringLiteral("the profile could not be made");
        return std::nullopt;
    }
    ProgramStart start;
    const qint64 execNs = BenchSupport::steadyNs();
    program.start();
    start.Watched = ControlLinkStart::Watch(program, choice.Address, port);
    program.stop();
    if (!start.Watched.Failure.isEmpty()) {
        why = start.Watched.Failure;
        return std::nullopt;
    }
    start.ListenMs = double(start.Watched.UpAtNs - execNs) / 1e6;
    return start;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = BenchSupport::runsOption(arguments, 5);
    int carts = std::max(1, BenchSupport::option(arguments, QStringLiteral("--carts"),
                                                 QString::number(kStationCarts))
                                .toInt());
    const BenchSupport::ProgramChoice choice =
        BenchSupport::programChoice(arguments, QStringLiteral(TAVRINNET3_PROGRAM));
    std::printf("Start on %d carts with cart groups, status asked on the control link\n", carts);
    std::vector<double> every, waited, shown, readIn, settled, programListen, bareListen,
        linkedListen;
    bool windowFirst = true;
    int counted = 0;
    for (int start = 1; counted < runs && start <= runs * kTriesPerRun; ++start) {
        std::optional<ProgramStart> ours;
        std::optional<double> bare, linked;
        QString why;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (start % 2 == 1)) {
                if (!(ours = programStart(choice, carts, why)))
                    return BenchSupport::cannotMeasure(qPrintable(why));
            } else if (!(bare = bareListens(choice.Address)) ||
                       !(linked = bareListens(choice.Address, QStringLiteral(BARE_QT_WINDOW_LINKED),
                                              {QStringLiteral("--words")}))) {
                return BenchSupport::cannotMeasure("the bare program did not listen");
            }
        }
        const ControlLinkStart::Watched& watched = ours->Watched;
        const BenchSupport::Spread answers = BenchSupport::spreadOf(watched.AnswerMs);
        std::printf("  start %d, %d carts: exec to listening %.1f ms (bare %.1f ms, with the "
                    "program's libraries and words %.1f ms); %zu answers, "
                    "min %.1f ms, median %.1f ms, max %.1f ms (at %.0f ms after the link was "
                    "up), %d answered while the read was out; window shown %lld ms, read in "
                    "%lld ms, memory settled %lld ms after the link was up\n",
                    start, carts, ours->ListenMs, *bare, *linked, watched.AnswerMs.size(),
                    answers.Min, answers.Median, answers.Max, watched.SlowestAtMs,
                    watched.AnsweredWhileWaiting, (long long)watched.ShownMs,
                    (long long)watched.ReadInMs, (long long)watched.SettledMs);
        // A slow answer is slow whether or not it waited for the read.
        every.insert(every.end(), watched.AnswerMs.begin(), watched.AnswerMs.end());
        programListen.push_back(ours->ListenMs);
        bareListen.push_back(*bare);
        linkedListen.push_back(*linked);
        if (watched.AnsweredWhileWaiting == 0) {
            const int next = std::min(kMostCarts, carts * 2);
            std::printf(
                "    nothing waited for the read: not counted%s\n",
                next > carts
                    ? qPrintable(QStringLiteral("; the catalogue grows to %1 carts").arg(next))
                    : "");
            carts = next;
            continue;
        }
        ++counted;
        const size_t whileWaiting = size_t(watched.AnsweredWhileWaiting);
        waited.insert(waited.end(), watched.AnswerMs.begin(),
                      watched.AnswerMs.begin() + qsizetype(whileWaiting));
        shown.push_back(double(watched.ShownMs));
        readIn.push_back(double(watched.ReadInMs));
        settled.push_back(double(watched.SettledMs));
        windowFirst = windowFirst && watched.WindowBeforeRead;
    }
    const BenchSupport::Spread all =
        BenchSupport::printSpread("  every status answer", every, "ms");
    if (!waited.empty())
        BenchSupport::printSpread("  answers while the read was out", waited, "ms");
    BenchSupport::printSpread("  window shown after the link was up", shown, "ms");
    BenchSupport::printSpread("  read in after the link was up", readIn, "ms");
    BenchSupport::printSpread("  memory settled after the link was up", settled, "ms");
    const BenchSupport::Spread listen =
        BenchSupport::printSpread("  program, exec to listening", programListen, "ms");
    const BenchSupport::Spread bareSpread =
        BenchSupport::printSpread("  bare program, exec to listening", bareListen, "ms");
    const BenchSupport::Spread linkedSpread = BenchSupport::printSpread(
        "  bare program with the program's libraries and words, exec to listening once painted",
        linkedListen, "ms");
    std::printf("  exec to listening, bare with the program's libraries and words / bare "
                "(medians): %.2f\n",
                linkedSpread.Median / bareSpread.Median);
    std::printf("  exec to listening, program / bare (medians): %.2f\n",
                listen.Median / bareSpread.Median);
    const bool answered = BenchSupport::goal(all.Max <= kAnswerGoalMs, "every answer <= 100 ms");
    const bool first =
        BenchSupport::goal(windowFirst, "the window shows before the catalogue's read is in");
    const bool listening = BenchSupport::goal(listen.Median <= kListenGoalRatio * bareSpread.Median,
                                              "exec to listening <= 2 x the bare program's");
    if (answered && first && listening && counted < runs) {
        std::printf("  %d of %d starts had questions that waited for the read\n", counted, runs);
        return BenchSupport::cannotMeasure("too few starts had questions that waited for the read");
    }
    return BenchSupport::exitStatus(answered && first && listening);
}
