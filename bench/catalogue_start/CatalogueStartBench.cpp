// The network program's start on a station's catalogue (300,000 carts) with its cart groups
// holding carts, as the play-out system sees it on the control link: "!STATUS" asked one after
// the other from the moment the program listens until its window has shown, the catalogue's
// first read is in and the start's memory has settled, and for three seconds after (what comes
// of the read is taken in after the store answers). Each run starts the program afresh on a data
// root of its own. Prints min, median and max of the answer times of each run and of every
// answer, and when the window showed, the read was in and the memory settled; exits 1 when an
// answer took more than 100 ms or the window showed only once the read was in, 2 when it cannot
// measure.
// Usage: catalogue_start_bench [--runs=<n>] [--address=<listen address>]
//                              [--program=<network program>]
#include "BenchSupport.h"
#include "ControlLinkStart.h"
#include "NetworkProgramUnderTest.h"

#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace {

constexpr int kStationCarts = 300000;
constexpr double kAnswerGoalMs = 100.0;

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = BenchSupport::runsOption(arguments, 5);
    const BenchSupport::ProgramChoice choice =
        BenchSupport::programChoice(arguments, QStringLiteral(TAVRINNET3_PROGRAM));
    const QString& address = choice.Address;
    std::printf("Start on %d carts with cart groups, status asked on the control link\n",
                kStationCarts);
    std::vector<double> every, shown, readIn, settled;
    bool windowFirst = true;
    for (int run = 1; run <= runs; ++run) {
        NetworkProgramUnderTest program(address);
        if (choice.File != QStringLiteral(TAVRINNET3_PROGRAM))
            program.setProgram(choice.File);
        const quint16 port = FreePortOn(address);
        if (!program.makeProfile(NetworkProgramUnderTest::shortDemo(QStringLiteral("Catalogue")),
                                 {{"Network/MasterMode", "1"},
                                  {"Network/MasterTavrinControlPort", QString::number(port)}},
                                 NetworkProgramUnderTest::CartGroupsOfTheDemo()) ||
            !program.addStationCarts(kStationCarts))
            return BenchSupport::cannotMeasure("the profile could not be made");
        program.start();
        const ControlLinkStart::Watched watched = ControlLinkStart::Watch(program, address, port);
        program.stop();
        if (!watched.Failure.isEmpty())
            return BenchSupport::cannotMeasure(qPrintable(watched.Failure));
        const BenchSupport::Spread answers = BenchSupport::spreadOf(watched.AnswerMs);
        std::printf("  run %d: %zu answers, min %.1f ms, median %.1f ms, max %.1f ms (at %.0f ms "
                    "after the link was up); window shown %lld ms, read in %lld ms, memory "
                    "settled %lld ms after the link was up%s\n",
                    run, watched.AnswerMs.size(), answers.Min, answers.Median, answers.Max,
                    watched.SlowestAtMs, (long long)watched.ShownMs, (long long)watched.ReadInMs,
                    (long long)watched.SettledMs,
                    watched.WaitedForTheStore ? "" : " (nothing waited for the read)");
        every.insert(every.end(), watched.AnswerMs.begin(), watched.AnswerMs.end());
        shown.push_back(double(watched.ShownMs));
        readIn.push_back(double(watched.ReadInMs));
        settled.push_back(double(watched.SettledMs));
        windowFirst = windowFirst && (!watched.WaitedForTheStore || watched.WindowBeforeRead);
    }
    const BenchSupport::Spread all =
        BenchSupport::printSpread("  every status answer", every, "ms");
    BenchSupport::printSpread("  window shown after the link was up", shown, "ms");
    BenchSupport::printSpread("  read in after the link was up", readIn, "ms");
    BenchSupport::printSpread("  memory settled after the link was up", settled, "ms");
    const bool answered = BenchSupport::goal(all.Max <= kAnswerGoalMs, "every answer <= 100 ms");
    const bool first =
        BenchSupport::goal(windowFirst, "the window shows before the catalogue's read is in");
    return BenchSupport::exitStatus(answered && first);
}
