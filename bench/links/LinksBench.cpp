// Every link of the network program under a flood, as the flood tests set them up: one peer
// sends 100 MB as fast as the program takes it and reads nothing, while another client asks
// every 100 ms. Per link and run: the program's resident memory growth, the 99th percentile of
// the other client's answer times, unanswered questions, messages taken in without their effect,
// and whether any peer was dropped.
//
// links_bench [case name ...] [--runs=<runs per case>] [--megabytes=<flood size>]
#include "BenchSupport.h"
#include "LinkFloodCases.h"

#include <QApplication>

#include <cstdio>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::spreadOf;

namespace {

constexpr double kGrowthGoalMb = 32.0;
constexpr double kAnswerGoalMs = 100.0;
constexpr int kFloodCapMs = 120000;

struct Run {
    double growthMb = 0.0;
    double answerP99Ms = 0.0;
    double megabytesPerSecond = 0.0;
    bool sound = false; // every question answered, every message taken in, no peer dropped
};

bool floodOnce(const LinkFloodCases::Case& linkCase, qint64 floodBytes, Run& run) {
    LinkFloodCases::FloodSetup setup;
    if (!linkCase.prepare(setup)) {
        std::fprintf(stderr, "%s: the links did not come up\n", linkCase.name);
        return false;
    }
    setup.plan.floodBytes = floodBytes;
    setup.plan.floodMs = kFloodCapMs;
    const qint64 start = BenchSupport::steadyNs();
    const LinkFlood::Outcome outcome =
        LinkFlood::Run(setup.flooder, setup.asker, setup.plan, setup.program.process().processId());
    const double seconds = double(BenchSupport::steadyNs() - start) / 1e9;
    const qint64 sentBytes = outcome.unitsSent * setup.plan.floodUnit.size();
    run.growthMb = outcome.residentMostMb - outcome.residentBeforeMb;
    run.answerP99Ms = LinkFlood::Percentile(outcome.answerMs, 0.99);
    run.megabytesPerSecond = double(sentBytes) / 1e6 / seconds;
    const bool dropped = setup.program.communicationLog().contains(QStringLiteral("Dropped:"));
    run.sound = outcome.unanswered == 0 && !outcome.answerMs.empty() &&
                outcome.echoes == outcome.unitsSent && !dropped && setup.program.running();
    if (!run.sound)
        std::fprintf(stderr,
                     "%s: %d questions unanswered, %lld of %lld messages shown taken in, %s\n",
                     linkCase.name, outcome.unanswered, static_cast<long long>(outcome.echoes),
                     static_cast<long long>(outcome.unitsSent),
                     dropped ? "a peer dropped" : "no peer dropped");
    return true;
}

bool bench(const LinkFloodCases::Case& linkCase, int runs, qint64 floodBytes) {
    std::vector<double> growth;
    std::vector<double> answers;
    std::vector<double> rates;
    bool sound = true;
    for (int n = 0; n < runs; ++n) {
        Run run;
        if (!floodOnce(linkCase, floodBytes, run))
            return false;
        growth.push_back(run.growthMb);
        answers.push_back(run.answerP99Ms);
        rates.push_back(run.megabytesPerSecond);
        sound = sound && run.sound;
    }
    const Spread growthSpread = spreadOf(growth);
    const Spread answerSpread = spreadOf(answers);
    const Spread rateSpread = spreadOf(rates);
    std::printf("%s: %d runs of %.0f MB\n", linkCase.name, runs, double(floodBytes) / 1e6);
    std::printf(
        "  resident growth: min %.1f MB, median %.1f MB, max %.1f MB (goal: max <= %.0f MB)\n",
        growthSpread.Min, growthSpread.Median, growthSpread.Max, kGrowthGoalMb);
    std::printf("  other client's answers, 99th percentile: min %.1f ms, median %.1f ms, max "
                "%.1f ms (goal: median <= %.0f ms)\n",
                answerSpread.Min, answerSpread.Median, answerSpread.Max, kAnswerGoalMs);
    std::printf("  flood taken in: min %.1f MB/s, median %.1f MB/s, max %.1f MB/s\n",
                rateSpread.Min, rateSpread.Median, rateSpread.Max);
    std::printf("  every question answered, every message taken in, no peer dropped: %s\n",
                sound ? "yes" : "NO");
    // Memory does not depend on the machine's load; answer times do, so their median counts.
    return sound && growthSpread.Max <= kGrowthGoalMb && answerSpread.Median <= kAnswerGoalMs;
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
    int result = 0;
    for (const LinkFloodCases::Case& linkCase : LinkFloodCases::All()) {
        if (names.isEmpty() || names.contains(QLatin1String(linkCase.name)))
            result |= bench(linkCase, runs, floodBytes) ? 0 : 1;
    }
    return result;
}
