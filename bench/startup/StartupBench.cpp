// Start-up of the network program beside a bare Qt widgets program: from the start of each
// process to its main window shown (the program's debug log says "Main window shown", the
// bare program says "shown"), both windows of the same size, taken in turns in the same run so
// that the machine's load falls on both alike. The program starts on the demo profile with its
// sound device on a private PulseAudio server. Off screen, and on an X display when one is given.
// Beside them, in the same turns, for information, the bare window that loads every shared
// library the program loads and shows a menu bar and words (bare_qt_window_linked --words):
// what the program's start costs before any work of its own, so that the rest is that work.
// Prints min, median and max of each and exits 1 when the program's median takes more than
// twice the bare program's or a start of the program never shows its window, 2 when it cannot
// measure.
// Usage: startup_bench [--runs=<n>] [--display=:<n>] [--address=<listen address>]
//                      [--program=<network program>]
#include "BenchSupport.h"
#include "DemoProgram.h"
#include "DisplayCases.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kGoalRatio = 2.0;
constexpr int kStartMs = 60000;
const QRect kPlacement(0, 0, 1024, 720);

double msSince(qint64 startNs) {
    return double(BenchSupport::steadyNs() - startNs) / 1e6;
}

std::optional<double> bareStart(const QString& display, const QString& file = BARE_QT_WINDOW,
                                const QStringList& options = {}) {
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    DemoProgram::SetDisplay(environment, display);
    bare.setProcessEnvironment(environment);
    bare.setStandardErrorFile(QProcess::nullDevice());
    const qint64 start = BenchSupport::steadyNs();
    bare.start(
        file,
        QStringList{QStringLiteral("%1x%2").arg(kPlacement.width()).arg(kPlacement.height())} +
            options);
    if (!BenchSupport::waitFor([&] { return bare.canReadLine(); }, kStartMs))
        return std::nullopt;
    const double ms = msSince(start);
    bare.waitForFinished(10000);
    return ms;
}

// The time to the main window; nothing when it did not show. ran: the process started at all.
// One case, a display or none: a start of each first that is not counted (it fills the page
// cache, and the program's first start shows its update information), then the runs. The bare
// window that does not show leaves nothing to hold the program to; the program's start that
// does not show is the miss this bench is there to find.
int measureCase(const char* title, const QString& display, const QString& programFile,
                const QString& address, int runs) {
    std::printf("%s\n", title);
    DemoProgram program(programFile, address, display, kPlacement);
    if (!program.Error().isEmpty())
        return BenchSupport::cannotMeasure(qPrintable(program.Error()));
    const auto linkedStart = [&] {
        return bareStart(display, QStringLiteral(BARE_QT_WINDOW_LINKED),
                         {QStringLiteral("--words")});
    };
    if (!bareStart(display) || !linkedStart())
        return BenchSupport::cannotMeasure("the bare window did not show");
    if (!program.MsToShown(kStartMs))
        return program.NotShown("the program's first start did not show its window");
    std::vector<double> bare, linked, ours, ownWork;
    for (int run = 0; run < runs; ++run) {
        const auto bareMs = bareStart(display);
        const auto linkedMs = linkedStart();
        if (!bareMs || !linkedMs)
            return BenchSupport::cannotMeasure("the bare window did not show");
        const auto programMs = program.MsToShown(kStartMs);
        if (!programMs)
            return program.NotShown("a start of the program did not show its window");
        std::printf("  run %d: bare %.1f ms, bare with the program's libraries and words %.1f ms, "
                    "program %.1f ms\n",
                    run + 1, *bareMs, *linkedMs, *programMs);
        bare.push_back(*bareMs);
        linked.push_back(*linkedMs);
        ours.push_back(*programMs);
        ownWork.push_back(*programMs - *linkedMs);
    }
    const auto bareSpread = BenchSupport::printSpread("  bare Qt window start", bare, "ms");
    const auto linkedSpread = BenchSupport::printSpread(
        "  bare window with the program's libraries and words", linked, "ms");
    const auto programSpread = BenchSupport::printSpread("  network program start", ours, "ms");
    BenchSupport::printSpread("  the program's own start-up work (program less the bare window "
                              "with its libraries and words, each run)",
                              ownWork, "ms");
    const double ratio = programSpread.Median / bareSpread.Median;
    std::printf("  bare window with the program's libraries and words / bare (medians): %.2f\n",
                linkedSpread.Median / bareSpread.Median);
    std::printf("  program / bare (medians): %.2f\n", ratio);
    return BenchSupport::exitStatus(
        BenchSupport::goal(ratio <= kGoalRatio, "program start <= 2 x the bare window's"));
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = BenchSupport::runsOption(arguments, 7);
    const BenchSupport::ProgramChoice program =
        BenchSupport::programChoice(arguments, QStringLiteral(TAVRINNET3_PROGRAM));
    return RunDisplayCases(arguments, [&](const char* title, const QString& display) {
        return measureCase(title, display, program.File, program.Address, runs);
    });
}
