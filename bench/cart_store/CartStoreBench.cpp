// The cart store over a station's catalogue of 1,000, 10,000 and 100,000 carts, beside a bare
// C++ reader and writer of the same file (BareCatalogue) in the same run, taking turns with it:
// the first question of a process (the whole catalogue read), then the questions a station
// asks all day from memory (is a cart valid, where is its audio), the next free cart past a run
// of 10,000 carts, and one cart added (the catalogue written whole) beside the bare rewrite of
// the same file.
//
// cart_store_bench [--runs=<n>] [--sizes=<n>,<n>...]
//
// Fails when the first read takes more than twice the bare read (medians of the runs), when a
// question takes 10 us or more (median of the calls), when the next free cart past 10,000 carts
// takes 10 ms or more (median of the runs), when adding a cart takes more than twice the bare
// rewrite (median of the rounds' ratios), when the first look-up after an add (the file's
// content compared, as its stamp cannot tell another change in the same tick) takes longer than
// the bare read (median) or 50 ms (any), or when the time per cart of the first read or of an
// add grows from 10,000 carts to a larger size by more than 1.25 times the bare reader's own
// growth over the same sizes in the same run (the disk and the caches grow both alike).
#include "BareCatalogue.h"
#include "BenchSupport.h"
#include "FileStamp.h"
#include "StationCatalogue.h"
#include "cCartStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <random>
#include <vector>

using BenchSupport::goal;
using BenchSupport::printSpread;
using BenchSupport::Spread;
using BenchSupport::spreadOf;
using BenchSupport::steadyNs;

namespace {

constexpr double kQuestionGoalUs = 10.0;
constexpr double kFreeCartGoalMs = 10.0;
constexpr int kOccupiedRun = 10000;
constexpr double kAddRatioGoal = 2.0;
constexpr double kFirstReadRatioGoal = 2.0;
constexpr double kHoldGoalMs = 50.0;
constexpr double kLinearGoal = 1.25;
constexpr int kLinearFrom = 10000;
constexpr int kQuestions = 20000;
// An add's time is mostly the disk's sync, which the machine's load spreads widely.
constexpr int kAddRoundsPerRun = 5;

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// As a station's catalogue, written long before the program asks: a change from now on shows
// in its stamp.
bool settle(const QString& path) {
    return BenchSupport::waitFor(
        [&] {
            const std::optional<FileStamp> stamp = FileStamp::Of(path);
            return stamp && !stamp->MayChangeUnseenAfter(FileStamp::ClockNs());
        },
        5000);
}

double msSince(qint64 startNs) {
    return double(steadyNs() - startNs) / 1e6;
}

CartRecord newCart(int number) {
    CartRecord record;
    record.Reference = QString::number(number);
    record.File = record.Reference + QStringLiteral(".wav");
    record.Title = QStringLiteral("Added cart ") + record.Reference;
    return record;
}

struct SizeFigures {
    double LoadMs = 0.0;
    double BareLoadMs = 0.0;
    double AddMs = 0.0;
    double BareAddMs = 0.0;
};

class SizeRun {
public:
    SizeRun(int carts, int runs, const QString& folder)
        : m_carts(carts), m_runs(runs), m_storeFolder(folder + QStringLiteral("/store")),
          m_barePath((folder + QStringLiteral("/bare/Carts.ini")).toStdString()) {}

    bool Prepare() {
        const QByteArray text = StationCatalogue::Text(m_carts);
        std::printf("\n%d carts, a catalogue of %.1f MB\n", m_carts, double(text.size()) / 1e6);
        return writeFile(m_storeFolder + QStringLiteral("/Carts.ini"), text) &&
               writeFile(QString::fromStdString(m_barePath), text) &&
               settle(m_storeFolder + QStringLiteral("/Carts.ini"));
    }

    // A process's first question reads the whole catalogue; each run a store of its own.
    bool FirstRead(SizeFigures& figures, bool& met) {
        std::vector<double> program, bare;
        double residentKb = 0.0;
        for (int run = 0; run < m_runs; ++run) {
            const bool programFirst = run % 2 == 0;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn == 0) == programFirst) {
                    malloc_trim(0); // what earlier stores freed is not counted as this one's
                    const double before = BenchSupport::statusKb(getpid(), "VmRSS");
                    cCartStore store(m_storeFolder);
                    const qint64 start = steadyNs();
                    if (!store.IsValidCart(QStringLiteral("1")))
                        return false;
                    program.push_back(msSince(start));
                    residentKb = BenchSupport::statusKb(getpid(), "VmRSS") - before;
                } else {
                    BareCatalogue catalogue;
                    const qint64 start = steadyNs();
                    if (!catalogue.Read(m_barePath) || catalogue.Size() != size_t(m_carts) + 1)
                        return false;
                    bare.push_back(msSince(start));
                }
            }
        }
        figures.LoadMs = printSpread("  first read, program", program, "ms").Median;
        figures.BareLoadMs = printSpread("  first read, bare", bare, "ms").Median;
        std::printf("  first read: %.2f x the bare read, %.3f us a cart; the store holds %.1f MB "
                    "more resident\n",
                    figures.LoadMs / figures.BareLoadMs, figures.LoadMs * 1000.0 / m_carts,
                    residentKb / 1024.0);
        met = goal(figures.LoadMs <= kFirstReadRatioGoal * figures.BareLoadMs,
                   "first read <= 2 x the bare read") &&
              met;
        return true;
    }

    // The questions of a day, asked of the store that has read its catalogue.
    bool Questions(bool& met) {
        cCartStore store(m_storeFolder);
        std::mt19937 random(54);
        std::uniform_int_distribution<int> anyCart(1, m_carts);
        QStringList references;
        for (int n = 0; n < kQuestions; ++n)
            references.append(QString::number(anyCart(random)));
        if (!store.IsValidCart(references.front()))
            return false;
        const auto perCall = [&](const std::function<bool(const QString&)>& ask) {
            std::vector<double> us;
            us.reserve(size_t(references.size()));
            for (const QString& reference : references) {
                const qint64 start = steadyNs();
                const bool answered = ask(reference);
                us.push_back(double(steadyNs() - start) / 1e3);
                if (!answered)
                    return std::vector<double>();
            }
            return us;
        };
        const std::vector<double> valid =
            perCall([&](const QString& cart) { return store.IsValidCart(cart); });
        const std::vector<double> lookUp =
            perCall([&](const QString& cart) { return !store.CartFileName(cart).isEmpty(); });
        if (valid.empty() || lookUp.empty())
            return false;
        const Spread validSpread = printSpread("  IsValidCart, a call", valid, "us");
        const Spread lookUpSpread = printSpread("  look-up (CartFileName), a call", lookUp, "us");
        met = goal(validSpread.Median < kQuestionGoalUs, "IsValidCart median < 10 us") && met;
        met = goal(lookUpSpread.Median < kQuestionGoalUs, "look-up median < 10 us") && met;
        return true;
    }

    // From the start of a run of 10,000 carts (the whole catalogue where it holds fewer).
    bool FreeCart(bool& met) {
        cCartStore store(m_storeFolder);
        const int start = std::max(1, m_carts - kOccupiedRun + 1);
        const QString expected = QString::number(m_carts + 1);
        if (!store.IsValidCart(QStringLiteral("1")))
            return false;
        std::vector<double> ms;
        for (int run = 0; run < m_runs; ++run) {
            const qint64 startNs = steadyNs();
            if (store.FindFreeCart(QString::number(start)) != expected)
                return false;
            ms.push_back(msSince(startNs));
        }
        const int occupied = m_carts - start + 1;
        std::printf("  next free cart past %d occupied carts:", occupied);
        const Spread spread = printSpread("", ms, "ms");
        met = goal(spread.Median < kFreeCartGoalMs, "next free cart median < 10 ms") && met;
        return true;
    }

    // One cart added and the catalogue written whole, beside the bare rewrite, taking turns.
    bool Add(SizeFigures& figures, bool& met) {
        cCartStore store(m_storeFolder);
        BareCatalogue bare;
        if (!store.IsValidCart(QStringLiteral("1")) || !bare.Read(m_barePath))
            return false;
        std::vector<double> program, bareMs, ratios, lookUpAfter;
        for (int run = 0; run < m_runs * kAddRoundsPerRun; ++run) {
            const CartRecord record = newCart(m_carts + 100 + run);
            double programMs = 0.0, bareRunMs = 0.0;
            for (int turn = 0; turn < 2; ++turn) {
                const qint64 start = steadyNs();
                if ((turn == 0) == (run % 2 == 0)) {
                    if (!store.AddCart(record))
                        return false;
                    programMs = msSince(start);
                } else {
                    if (!bare.AddAndRewrite(record.Reference.toStdString(),
                                            record.Title.toStdString()))
                        return false;
                    bareRunMs = msSince(start);
                }
            }
            const qint64 start = steadyNs();
            if (store.CartFileName(record.Reference).isEmpty())
                return false;
            lookUpAfter.push_back(msSince(start));
            program.push_back(programMs);
            bareMs.push_back(bareRunMs);
            ratios.push_back(programMs / bareRunMs);
        }
        figures.AddMs = printSpread("  add one cart, program", program, "ms").Median;
        figures.BareAddMs = printSpread("  add one cart, bare rewrite", bareMs, "ms").Median;
        const Spread after =
            printSpread("  first look-up after an add (the content compared)", lookUpAfter, "ms");
        const Spread ratio = printSpread("  add one cart, program / bare", ratios, "");
        met = goal(ratio.Median <= kAddRatioGoal, "add median ratio <= 2") && met;
        met = goal(after.Median <= figures.BareLoadMs,
                   "first look-up after an add: median <= the bare read") &&
              met;
        met = goal(after.Max <= kHoldGoalMs, "first look-up after an add: max <= 50 ms") && met;
        return true;
    }

private:
    int m_carts;
    int m_runs;
    QString m_storeFolder;
    std::string m_barePath;
};

// The time per cart at a size against that at 10,000, of the program and of the bare reader:
// the program may grow no more than 1.25 times what the bare reader grew.
bool linear(const std::map<int, SizeFigures>& figures, double SizeFigures::*program,
            double SizeFigures::*bare, const char* what) {
    const auto reference = figures.find(kLinearFrom);
    if (reference == figures.end())
        return true;
    bool met = true;
    const auto growth = [&](const SizeFigures& size, int carts, double SizeFigures::*field) {
        return (size.*field / carts) / (reference->second.*field / kLinearFrom);
    };
    for (const auto& [carts, size] : figures) {
        if (carts <= kLinearFrom)
            continue;
        const double ours = growth(size, carts, program);
        const double bares = growth(size, carts, bare);
        std::printf("  %s, time per cart at %d / at %d: program %.2f, bare %.2f; program / bare "
                    "%.2f\n",
                    what, carts, kLinearFrom, ours, bares, ours / bares);
        met = goal(ours <= kLinearGoal * bares,
                   "time per cart's growth from 10,000 <= 1.25 x the bare reader's") &&
              met;
    }
    return met;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = BenchSupport::option(arguments, QStringLiteral("--runs"), "7").toInt();
    std::vector<int> sizes;
    for (const QString& size :
         BenchSupport::option(arguments, QStringLiteral("--sizes"), "1000,10000,100000")
             .split(QLatin1Char(',')))
        sizes.push_back(size.toInt());
    QTemporaryDir root;
    if (!root.isValid() || runs < 1)
        return BenchSupport::cannotMeasure("no temporary folder or no runs");

    bool met = true;
    std::map<int, SizeFigures> figures;
    for (const int carts : sizes) {
        SizeRun size(carts, runs, root.path() + QStringLiteral("/%1").arg(carts));
        if (!size.Prepare() || !size.FirstRead(figures[carts], met) || !size.Questions(met) ||
            !size.FreeCart(met) || !size.Add(figures[carts], met))
            return BenchSupport::cannotMeasure("the store did not answer as it should");
    }
    std::printf("\n");
    met = linear(figures, &SizeFigures::LoadMs, &SizeFigures::BareLoadMs, "first read") && met;
    met = linear(figures, &SizeFigures::AddMs, &SizeFigures::BareAddMs, "add one cart") && met;
    return BenchSupport::exitStatus(met);
}
