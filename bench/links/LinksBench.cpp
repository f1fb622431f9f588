// Every link of the network program under a flood, as the flood tests set them up: one peer
// sends 100 MB as fast as the program takes it and reads nothing, while another client asks
// every 100 ms. Per link and run: the program's resident memory growth, the other client's
// answer times, unanswered questions, messages taken in without their effect, and which peer was
// dropped: a flooder whose answers pile up unread is, once it has taken nothing for the stall
// time; any other is a miss. The growth counts from the settled program (it says so in its debug
// log) less its warm heap (ResidentGrowth); every answer of every run is held (AnswerTimes).
// Exits 1 when a goal is missed, 2 when it cannot measure (links that do not come up).
//
// links_bench [case name ...] [--runs=<runs per case>] [--megabytes=<flood size>]
// (the program listens on BENCH_ADDRESS and the peers it connects to on the address after it,
// when the environment names one)
#include "AnswerTimes.h"
#include "BenchSupport.h"
#include "LinkChannel.h"
#include "LinkFloodCases.h"
#include "ResidentGrowth.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::spreadOf;

namespace {

constexpr double kGrowthGoalMb = 32.0;
constexpr int kFloodCapMs = 120000;

struct Run {
    double residentBeforeMb = 0.0;
    double growthMb = 0.0;
    std::vector<double> answerMs;
    double megabytesSent = 0.0;
    double megabytesPerSecond = 0.0;
    qint64 flooderDroppedAfterMs = -1;
    // Every question answered and the asker kept; every message taken in had its effect, or the
    // flooder, whose answers piled up unread, was dropped as a stalled peer, once.
    bool sound = false;
};

// Why the run could not be measured; empty when it was.
QByteArray floodOnce(const LinkFloodCases::Case& linkCase, qint64 floodBytes, Run& run) {
    LinkFloodCases::FloodSetup setup;
    if (!linkCase.prepare(setup))
        return QByteArray(linkCase.name) + ": the links did not come up";
    if (!setup.program.waitUntilSettled())
        return QByteArray(linkCase.name) + ": the program's memory did not settle";
    setup.plan.floodBytes = floodBytes;
    setup.plan.floodMs = kFloodCapMs;
    const qint64 start = BenchSupport::steadyNs();
    const LinkFlood::Outcome outcome =
        LinkFlood::Run(setup.flooder, setup.asker, setup.plan, setup.program.process().processId());
    const double seconds = double(BenchSupport::steadyNs() - start) / 1e9;
    run.residentBeforeMb = outcome.residentBeforeMb;
    run.growthMb = ResidentGrowth::FromColdMb(outcome.residentBeforeMb, outcome.residentMostMb);
    run.answerMs = outcome.answerMs;
    run.megabytesSent = double(outcome.unitsSent * setup.plan.floodUnit.size()) / 1e6;
    run.megabytesPerSecond = run.megabytesSent / seconds;
    run.flooderDroppedAfterMs = outcome.flooderDroppedAfterMs;
    // Every entry of the communication log reaches the debug log too, a moment after the drop.
    const auto droppedEntries = [&] {
        return setup.program.debugLog().count(QStringLiteral("Dropped:"));
    };
    if (outcome.flooderDroppedAfterMs >= 0 &&
        !QTest::qWaitFor([&] { return droppedEntries() > 0; }, 5000))
        std::fprintf(stderr, "%s: the flooder was dropped without its entry\n", linkCase.name);
    const qsizetype dropped = droppedEntries();
    const bool askerKept = outcome.unanswered == 0 && !outcome.answerMs.empty() &&
                           !setup.asker.closed() && setup.program.running();
    // A flooder that reads nothing while its answers pile up takes nothing for the stall time.
    const bool flooderAsItShould = outcome.flooderDroppedAfterMs < 0
                                       ? outcome.echoes == outcome.unitsSent && dropped == 0
                                       : setup.plan.echoAtFlooder && dropped == 1 &&
                                             outcome.flooderDroppedAfterMs >= LinkChannel::kStallMs;
    run.sound = askerKept && flooderAsItShould;
    if (!run.sound)
        std::fprintf(stderr,
                     "%s: %d questions unanswered, the asker %s, %lld of %lld messages shown "
                     "taken in, %lld peers dropped, the flooder after %lld ms\n",
                     linkCase.name, outcome.unanswered, setup.asker.closed() ? "dropped" : "kept",
                     static_cast<long long>(outcome.echoes),
                     static_cast<long long>(outcome.unitsSent), static_cast<long long>(dropped),
                     static_cast<long long>(outcome.flooderDroppedAfterMs));
    return {};
}

int bench(const LinkFloodCases::Case& linkCase, int runs, qint64 floodBytes) {
    std::vector<double> before;
    std::vector<double> growth;
    std::vector<double> answers;
    std::vector<double> rates;
    std::vector<double> sent;
    std::vector<double> dropTimes;
    bool sound = true;
    for (int n = 0; n < runs; ++n) {
        Run run;
        const QByteArray unmeasured = floodOnce(linkCase, floodBytes, run);
        if (!unmeasured.isEmpty())
            return BenchSupport::cannotMeasure(unmeasured.constData());
        before.push_back(run.residentBeforeMb);
        growth.push_back(run.growthMb);
        const double slowest = LinkFlood::Percentile(run.answerMs, 1.0);
        if (slowest > AnswerTimes::kLateMs)
            std::printf("  run %d: an answer after %.1f ms\n", n + 1, slowest);
        answers.insert(answers.end(), run.answerMs.begin(), run.answerMs.end());
        rates.push_back(run.megabytesPerSecond);
        sent.push_back(run.megabytesSent);
        if (run.flooderDroppedAfterMs >= 0)
            dropTimes.push_back(double(run.flooderDroppedAfterMs) / 1000.0);
        sound = sound && run.sound;
    }
    const Spread growthSpread = spreadOf(growth);
    const Spread rateSpread = spreadOf(rates);
    const Spread sentSpread = spreadOf(sent);
    std::printf("%s: %d runs of %.0f MB\n", linkCase.name, runs, double(floodBytes) / 1e6);
    const Spread beforeSpread = spreadOf(before);
    std::printf("  resident of the settled program before the flood: min %.1f MB, median %.1f MB, "
                "max %.1f MB\n",
                beforeSpread.Min, beforeSpread.Median, beforeSpread.Max);
    std::printf("  resident growth from before the %.0f MB warm heap was touched: min %.1f MB, "
                "median %.1f MB, max %.1f MB\n",
                ResidentGrowth::kWarmHeapMb, growthSpread.Min, growthSpread.Median,
                growthSpread.Max);
    std::printf("  flood taken in: min %.1f MB/s, median %.1f MB/s, max %.1f MB/s\n",
                rateSpread.Min, rateSpread.Median, rateSpread.Max);
    std::printf("  flood sent: min %.1f MB, median %.1f MB, max %.1f MB\n", sentSpread.Min,
                sentSpread.Median, sentSpread.Max);
    if (!dropTimes.empty()) {
        const Spread dropSpread = spreadOf(dropTimes);
        std::printf("  the flooder, its answers unread, dropped in %zu runs after: min %.1f s, "
                    "median %.1f s, max %.1f s\n",
                    dropTimes.size(), dropSpread.Min, dropSpread.Median, dropSpread.Max);
    }
    bool met = BenchSupport::goal(growthSpread.Max <= kGrowthGoalMb,
                                  "resident growth <= 32 MB in every run");
    met = AnswerTimes::Hold("other client's answers over every run", answers) && met;
    met = BenchSupport::goal(sound, "every question answered and the asker kept; every message "
                                    "taken in or the stalled flooder dropped once") &&
          met;
    std::fflush(stdout);
    return BenchSupport::exitStatus(met);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 3;
    qint64 floodBytes = 100 * 1000 * 1000;
    QStringList names;
    for (const QString& argument : application.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--runs=")))
            runs = std::max(1, argument.mid(7).toInt());
        else if (argument.startsWith(QLatin1String("--megabytes=")))
            floodBytes = std::max<qint64>(1, argument.mid(12).toLongLong()) * 1000 * 1000;
        else
            names << argument;
    }
    const LinkFloodCases::Addresses addresses{BenchSupport::benchAddress(0, QString()),
                                              BenchSupport::benchAddress(1, QString())};
    if (addresses.program.isEmpty() && !qEnvironmentVariable("BENCH_ADDRESS").trimmed().isEmpty())
        return BenchSupport::cannotMeasure("BENCH_ADDRESS is no IPv4 address");
    LinkFloodCases::SetAddresses(addresses);
    int result = 0;
    for (const LinkFloodCases::Case& linkCase : LinkFloodCases::All()) {
        if (names.isEmpty() || names.contains(QLatin1String(linkCase.name)))
            result = BenchSupport::combinedStatus(result, bench(linkCase, runs, floodBytes));
    }
    return result;
}
