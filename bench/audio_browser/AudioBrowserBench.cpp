// The audio browser over a station's catalogue of 10,000, 100,000 and 150,000 carts, each run in
// a process of its own that starts as the program does (its freed memory kept): the store's
// first read; the browser opened as start-up loads it and shown; Find keystrokes, from the key
// to the list drawn again; another program's change of a cart followed by the browser on screen
// by itself, from the change to the list drawn again; the browser activated after another
// program changed a cart, and this program's own change followed, each to the list drawn again;
// every cart selected while another program adds carts among them, and then put on the pad by
// the program's own windows (To Pad); the browser opened while the store's first read goes on;
// the longest the main thread was held at a time meanwhile, in its own CPU time between the
// ticks of a 1 ms timer (which the machine's load does not stretch) and by the wall clock between
// the same ticks (as a person feels it, waits included); and the resident memory
// the store and the browser added. Beside it, the network program itself on the demo profile,
// exec to its main window shown, with the demo's 30 carts and with the catalogue's carts added,
// taking turns; and, for information, exec to the break due at the start cued, which waits for
// the store's first read and may come after the window.
//
// audio_browser_bench [--runs=<n>] [--sizes=<n>,...] [--address=<address>] [--program=<path>]
//
// Fails at any size when a Find keystroke or an activation after a change takes more than 50 ms
// (median of all), when another program's change takes longer than the browser's look for it
// (500 ms) and 50 ms to be shown by itself (any), when To Pad of every cart takes more than a
// second to hand on its last (median), when the thread is held for more than 50 ms at a time,
// in its CPU time or by the wall clock (any run), or when the program's start takes more than twice
// that with the demo's carts (medians); at 100,000 carts when the store and the browser add more
// than 64 MB resident (median of the runs); and at the largest size when the time per cart of the
// first read and opening is more than 1.25 times that at 10,000 (medians).
#include "BenchSupport.h"
#include "DemoProgram.h"
#include "HoldProbe.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "PrivateSoundServer.h"
#include "ProgramStartup.h"
#include "StationCatalogue.h"
#include "WarmHeap.h"
#include "cCartListModel.h"
#include "cCartPad.h"
#include "cCartStore.h"
#include "frmAudioBrowser.h"
#include "frmPad.h"
#include "uAudioBrowser.h"
#include "uPad.h"

#include <QApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <vector>

using BenchSupport::printSpread;
using BenchSupport::Spread;
using BenchSupport::steadyNs;

namespace {

constexpr int kGoalCarts = 100000;
constexpr int kLinearFrom = 10000;
constexpr double kAnswerGoalMs = 50.0;
// Another program's change is looked for on a timer: its period, and then the answer's goal.
constexpr double kFollowedGoalMs = uAudioBrowser::kFollowMs + kAnswerGoalMs;
// To Pad hands on at most the pad's room of carts, whatever the catalogue holds, in slices that
// leave the window answering: a wait the operator sees, kept within a second.
constexpr double kToPadGoalMs = 1000.0;
constexpr double kHoldGoalMs = 50.0;
constexpr double kMemoryGoalMb = 64.0;
constexpr double kLinearGoal = 1.25;
constexpr double kStartGoalRatio = 2.0;
constexpr int kStartMs = 120000;
const char* const kMeasureOnce = "--measure-once";
const char* const kChangeCart = "--change-cart";
const char* const kAddCarts = "--add-carts";
// As the browser stands at start-up: its least size in size mode 2.
const QSize kBrowserSize(374, 470);
// What the operator types: a cart's number, then a word of a title.
const QStringList kKeys{"4", "2", "1", "7", "\b", "\b", "\b", "\b", "m", "o", "r", "n"};
constexpr int kChanges = 5;
// Carts another program adds among every cart selected, a few and many at a time.
const int kAddedAmongSelected[] = {65, 1000};
// The kinds of hold: opening, searching, following, following with every cart selected, To Pad,
// opening while the first read goes on.
constexpr int kHoldKinds = 6;

double msSince(qint64 startNs) {
    return double(steadyNs() - startNs) / 1e6;
}

double residentMb() {
    return BenchSupport::statusKb(QCoreApplication::applicationPid(), "VmRSS") / 1024.0;
}

CartRecord changedCart(int cart, int round) {
    CartRecord record;
    record.Reference = QString::number(cart);
    record.File = record.Reference + QStringLiteral(".wav");
    record.Title = QStringLiteral("Cart %1 changed in round %2").arg(cart).arg(round);
    return record;
}

// Another program (this bench in a process of its own) changes a cart of the store.
int changeCart(const QString& folder, int cart, int round) {
    cCartStore store(folder);
    return store.AddCart(changedCart(cart, round)) ? 0 : 2;
}

// Another program adds carts "00001" on, beside carts 1 on, in one rewrite of the catalogue.
int addCarts(const QString& folder, int count) {
    IniFile catalogue(folder + QStringLiteral("/Carts.ini"));
    if (!catalogue.load())
        return 2;
    for (int cart = 1; cart <= count; ++cart)
        catalogue.writeString(QStringLiteral("%1").arg(cart, 5, 10, QLatin1Char('0')),
                              QStringLiteral("Title"), QStringLiteral("Added"));
    return catalogue.save() ? 0 : 2;
}

bool otherProgram(const QStringList& arguments) {
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(QCoreApplication::applicationFilePath(), arguments);
    return other.waitForFinished(120000) && other.exitStatus() == QProcess::NormalExit &&
           other.exitCode() == 0;
}

bool otherProgramChanges(const QString& folder, int cart, int round) {
    return otherProgram(
        {QString::fromLatin1(kChangeCart), folder, QString::number(cart), QString::number(round)});
}

// One browser over the store of the folder, in a process started as the program starts.
struct OnceFigures {
    double FirstReadMs = 0.0;
    double OpenMs = 0.0;
    std::vector<double> KeyMs;
    std::vector<double> FollowedMs;
    std::vector<double> OtherChangeMs;
    std::vector<double> OwnChangeMs;
    // The longest holds of each kind (kHoldKinds), in the thread's CPU time and by the wall clock.
    std::vector<double> HoldMs;
    std::vector<double> HoldWallMs;
    double AddedMb = 0.0;
    // Every cart selected put on the pad, to the last one handed on.
    double ToPadMs = 0.0;
};

int measureOnce(const QString& folder, int carts) {
    WarmHeap::KeepFreedMemory();
    OnceFigures figures;
    const double before = residentMb();
    cCartStore store(folder);
    qint64 start = steadyNs();
    if (store.ListingVersion() == 0 || store.CartCount() != carts)
        return 2;
    figures.FirstReadMs = msSince(start);

    uAudioBrowser browser;
    browser.resize(kBrowserSize);
    browser.SetPreviewEnabled(true);
    browser.SetPadEnabled(true);
    browser.SetSizeMode(2);
    HoldProbe opening, searching, following;
    const auto drawn = [&] { return !browser.Busy(); };
    const auto timed = [&](HoldProbe& probe, const std::function<void()>& step,
                           std::vector<double>* into) {
        const qint64 begin = steadyNs();
        return probe.Run(
            [&] {
                step();
                browser.List()->viewport()->repaint();
                if (into)
                    into->push_back(msSince(begin));
            },
            drawn);
    };
    start = steadyNs();
    if (!timed(
            opening,
            [&] {
                browser.SetItemStore(&store);
                browser.Start();
                browser.show();
            },
            nullptr))
        return 2;
    figures.OpenMs = msSince(start) + figures.FirstReadMs;

    for (const QString& key : kKeys) {
        const auto press = [&] {
            if (key == QLatin1String("\b"))
                QTest::keyClick(browser.SearchBox(), Qt::Key_Backspace);
            else
                QTest::keyClicks(browser.SearchBox(), key);
        };
        if (!timed(searching, press, &figures.KeyMs))
            return 2;
    }
    const auto shows = [&](int cart, const QString& title) {
        const int row = browser.Model()->RowOf(QString::number(cart));
        return row < 0 || browser.Model()->index(row, 1).data() == title;
    };
    const QString catalogue = folder + QStringLiteral("/Carts.ini");
    for (int round = 0; round < kChanges; ++round) {
        // Followed by the browser on screen by itself, timed from the change: the other
        // program's rename of the catalogue dates it.
        const int followedCart = carts / 4 + round;
        if (!otherProgramChanges(folder, followedCart, round))
            return 2;
        const qint64 changedMs = QFileInfo(catalogue).metadataChangeTime().toMSecsSinceEpoch();
        const QString followedTitle = changedCart(followedCart, round).Title;
        const auto followed = [&] {
            if (!shows(followedCart, followedTitle))
                return false;
            if (figures.FollowedMs.size() == size_t(round)) {
                browser.List()->viewport()->repaint();
                figures.FollowedMs.push_back(
                    double(QDateTime::currentMSecsSinceEpoch() - changedMs));
            }
            return true;
        };
        if (!following.Run([] {}, followed))
            return 2;

        if (!otherProgramChanges(folder, carts / 2 + round, round))
            return 2;
        if (!timed(
                following, [&] { browser.Activate(); }, &figures.OtherChangeMs))
            return 2;
        // This program's own change: shown on the next turn of the event loop.
        const int cart = carts / 3 + round;
        if (!store.AddCart(changedCart(cart, round)))
            return 2;
        const QString title = changedCart(cart, round).Title;
        start = steadyNs();
        if (!following.Run([] {}, [&] { return shows(cart, title); }))
            return 2;
        figures.OwnChangeMs.push_back(msSince(start));
    }
    figures.AddedMb = residentMb() - before;

    // Every cart selected while another program adds carts among them.
    HoldProbe selected;
    browser.SetSearchText(QString());
    if (!selected.Run([&] { browser.List()->selectAll(); }, drawn))
        return 2;
    for (const int count : kAddedAmongSelected) {
        if (!otherProgram({QString::fromLatin1(kAddCarts), folder, QString::number(count)}))
            return 2;
        store.ListingVersion(); // the store's own read of the change is not the browser's
        if (!selected.Run([&] { browser.Activate(); }, drawn) ||
            browser.ChosenReferences().size() != carts)
            return 2;
    }

    // Every cart selected put on the pad, as the program's windows do it.
    HoldProbe toPad;
    {
        // The pad's "full" is said to nobody here.
        MessageBox::setPresenter([](const MessageBox::Request&) { return MessageBox::Answer::Ok; });
        cCartPad pad;
        frmPad padWindow(pad, {});
        padWindow.Load(&store, nullptr);
        frmAudioBrowser::Services services;
        services.ItemStore = &store;
        services.Pad = [&]() -> uPad& { return *padWindow.ctlPad(); };
        frmAudioBrowser window(services);
        window.Load();
        window.show();
        uAudioBrowser& control = *window.ctlBrowser();
        control.List()->selectAll();
        start = steadyNs();
        if (!toPad.Run([&] { control.SendSelectedToPad(); },
                       [&] { return !control.SendingToPad(); }, 300000) ||
            pad.Carts().isEmpty())
            return 2;
        figures.ToPadMs = msSince(start);
    }

    // The browser opened as the program opens it at start-up, while the store's first read
    // goes on.
    HoldProbe lateOpening;
    {
        cCartStore late(folder);
        late.ReadAhead();
        uAudioBrowser lateBrowser;
        lateBrowser.resize(kBrowserSize);
        if (!lateOpening.Run(
                [&] {
                    lateBrowser.SetItemStore(&late);
                    lateBrowser.Start();
                    lateBrowser.show();
                },
                [&] { return lateBrowser.Model()->rowCount() >= carts; }))
            return 2;
    }
    figures.HoldMs = {opening.LongestMs(),  searching.LongestMs(), following.LongestMs(),
                      selected.LongestMs(), toPad.LongestMs(),     lateOpening.LongestMs()};
    figures.HoldWallMs = {opening.LongestWallMs(),   searching.LongestWallMs(),
                          following.LongestWallMs(), selected.LongestWallMs(),
                          toPad.LongestWallMs(),     lateOpening.LongestWallMs()};

    const auto list = [](const std::vector<double>& values) {
        QStringList texts;
        for (const double value : values)
            texts << QString::number(value, 'f', 3);
        return texts.join(QLatin1Char(','));
    };
    std::printf("%.3f %.3f %s %s %s %s %s %.3f %.3f %s\n", figures.FirstReadMs, figures.OpenMs,
                qPrintable(list(figures.KeyMs)), qPrintable(list(figures.FollowedMs)),
                qPrintable(list(figures.OtherChangeMs)), qPrintable(list(figures.OwnChangeMs)),
                qPrintable(list(figures.HoldMs)), figures.AddedMb, figures.ToPadMs,
                qPrintable(list(figures.HoldWallMs)));
    return 0;
}

struct SizeFigures {
    std::vector<double> FirstReadMs, OpenMs, KeyMs, FollowedMs, OtherChangeMs, OwnChangeMs, AddedMb,
        ToPadMs;
    std::vector<double> HoldMs[kHoldKinds];
    std::vector<double> HoldWallMs[kHoldKinds];
};

void append(std::vector<double>& into, const QByteArray& values) {
    for (const QByteArray& value : values.split(','))
        into.push_back(value.toDouble());
}

// The run's status: a run whose store or browser went wrong is a miss.
// Each run starts from the station's catalogue: the runs before it added carts to it.
int measureSize(int carts, int runs, SizeFigures& figures) {
    QTemporaryDir folder;
    for (int run = 0; run < runs; ++run) {
        QFile catalogue(folder.path() + QStringLiteral("/Carts.ini"));
        if (!folder.isValid() || !catalogue.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            catalogue.write(StationCatalogue::Text(carts)) < 0 || !catalogue.flush())
            return BenchSupport::cannotMeasure("the catalogue could not be written");
        catalogue.close();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kMeasureOnce), folder.path(), QString::number(carts)});
        if (!child.waitForStarted(30000))
            return BenchSupport::cannotMeasure("a run of the browser did not start");
        if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return BenchSupport::failed("a run of the browser did not finish as it should");
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
        if (values.size() != 10)
            return BenchSupport::failed("a run of the browser gave no figures");
        figures.FirstReadMs.push_back(values[0].toDouble());
        figures.OpenMs.push_back(values[1].toDouble());
        append(figures.KeyMs, values[2]);
        append(figures.FollowedMs, values[3]);
        append(figures.OtherChangeMs, values[4]);
        append(figures.OwnChangeMs, values[5]);
        const QList<QByteArray> holds = values[6].split(',');
        const QList<QByteArray> wallHolds = values[9].split(',');
        for (int kind = 0; kind < kHoldKinds; ++kind) {
            figures.HoldMs[kind].push_back(holds.value(kind).toDouble());
            figures.HoldWallMs[kind].push_back(wallHolds.value(kind).toDouble());
        }
        figures.AddedMb.push_back(values[7].toDouble());
        figures.ToPadMs.push_back(values[8].toDouble());
    }
    return 0;
}

// The program's catalogue: the demo's carts, and the station's after them.
bool addCarts(const DemoProgram& program, int carts) {
    QDirIterator found(program.Root(), {QStringLiteral("Carts.ini")}, QDir::Files,
                       QDirIterator::Subdirectories);
    if (!found.hasNext())
        return false;
    QFile catalogue(found.next());
    return catalogue.open(QIODevice::Append) &&
           catalogue.write(StationCatalogue::Records(1000000, carts)) > 0 && catalogue.flush();
}

// The program with the demo's carts and with the catalogue's added, one start of each after the
// other, after a first of each that is not counted (it fills the page cache). Its status: a
// start that does not show its window is a miss, a program that cannot be run measures nothing.
int measureStart(int carts, int runs, const QString& programFile, const QString& address,
                 bool& met) {
    DemoProgram demo(programFile, address, QString(), QRect(0, 0, 1024, 720));
    DemoProgram station(programFile, BenchSupport::addressAfter(address, 1), QString(),
                        QRect(0, 0, 1024, 720));
    if (!demo.Error().isEmpty() || !station.Error().isEmpty() || !addCarts(station, carts))
        return BenchSupport::cannotMeasure("the program's data root could not be made");
    if (!demo.MsToShown(kStartMs))
        return demo.NotShown("the program's first start did not show its window");
    if (!station.MsToShown(kStartMs))
        return station.NotShown("the program's first start did not show its window");
    std::vector<double> demoMs, stationMs, demoCuedMs, stationCuedMs;
    for (int run = 0; run < runs; ++run) {
        const auto demoRun = demo.MsToShownAndCued(kStartMs);
        if (!demoRun)
            return demo.NotShown("a start of the program did not show its window and cue");
        const auto stationRun = station.MsToShownAndCued(kStartMs);
        if (!stationRun)
            return station.NotShown("a start of the program did not show its window and cue");
        demoMs.push_back(demoRun->Shown);
        stationMs.push_back(stationRun->Shown);
        demoCuedMs.push_back(demoRun->BreakCued);
        stationCuedMs.push_back(stationRun->BreakCued);
    }
    const Spread demoSpread = printSpread("  program start, the demo's 30 carts", demoMs, "ms");
    const Spread stationSpread = printSpread("  program start, the carts added", stationMs, "ms");
    const Spread demoCued =
        printSpread("  start to the break cued, the demo's 30 carts", demoCuedMs, "ms");
    const Spread stationCued =
        printSpread("  start to the break cued, the carts added", stationCuedMs, "ms");
    std::printf("  start to the break cued with the carts / with the demo's (medians): %.2f\n",
                stationCued.Median / demoCued.Median);
    const double ratio = stationSpread.Median / demoSpread.Median;
    std::printf("  program start with the carts / with the demo's (medians): %.2f\n", ratio);
    met = BenchSupport::goal(ratio <= kStartGoalRatio,
                             "program start <= 2 x the start with the demo's carts") &&
          met;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench(BenchSupport::Windows::Offscreen);
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == kMeasureOnce)
        return measureOnce(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (argc == 5 && QByteArray(argv[1]) == kChangeCart)
        return changeCart(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc == 4 && QByteArray(argv[1]) == kAddCarts)
        return addCarts(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = BenchSupport::runsOption(arguments, 3);
    const BenchSupport::ProgramChoice program =
        BenchSupport::programChoice(arguments, QStringLiteral(TAVRINNET3_PROGRAM));
    std::vector<int> sizes;
    for (const QString& size :
         BenchSupport::option(arguments, "--sizes", "10000,100000,150000").split(QLatin1Char(',')))
        sizes.push_back(size.toInt());
    PrivateSoundServer server;
    if (!server.IsRunning())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");

    bool met = true;
    std::map<int, double> perCartUs;
    for (const int carts : sizes) {
        std::printf("\n%d carts:\n", carts);
        SizeFigures figures;
        if (const int status = measureSize(carts, runs, figures))
            return status;
        printSpread("  the store's first read", figures.FirstReadMs, "ms");
        const Spread open =
            printSpread("  first read and the browser opened, drawn", figures.OpenMs, "ms");
        const Spread key = printSpread("  a Find keystroke to the list drawn", figures.KeyMs, "ms");
        const Spread followed =
            printSpread("  another program's change followed by itself, from the change, drawn",
                        figures.FollowedMs, "ms");
        const Spread other = printSpread("  activation after another program's change, drawn",
                                         figures.OtherChangeMs, "ms");
        const Spread own =
            printSpread("  this program's own change, drawn", figures.OwnChangeMs, "ms");
        const Spread toPad = printSpread("  every cart selected, To Pad to the last one handed on",
                                         figures.ToPadMs, "ms");
        double longestHold = 0.0;
        double longestWallHold = 0.0;
        const char* const holdKinds[kHoldKinds] = {"opening",
                                                   "searching",
                                                   "following",
                                                   "following, every cart selected",
                                                   "To Pad of every cart",
                                                   "opening during the first read"};
        for (int kind = 0; kind < kHoldKinds; ++kind) {
            const QByteArray cpu =
                "  longest hold of the main thread, CPU, " + QByteArray(holdKinds[kind]);
            const QByteArray wall =
                "  longest hold of the main thread, wall, " + QByteArray(holdKinds[kind]);
            longestHold =
                std::max(longestHold, printSpread(cpu.constData(), figures.HoldMs[kind], "ms").Max);
            longestWallHold = std::max(
                longestWallHold, printSpread(wall.constData(), figures.HoldWallMs[kind], "ms").Max);
        }
        const Spread added =
            printSpread("  resident memory of the store and the browser", figures.AddedMb, "MB");
        perCartUs[carts] = open.Median * 1000.0 / carts;
        std::printf("  first read and opening: %.3f us a cart\n", perCartUs[carts]);
        met = BenchSupport::goal(key.Median <= kAnswerGoalMs, "Find keystroke <= 50 ms") && met;
        met = BenchSupport::goal(std::max(other.Median, own.Median) <= kAnswerGoalMs,
                                 "activation after a change <= 50 ms") &&
              met;
        met = BenchSupport::goal(followed.Max <= kFollowedGoalMs,
                                 "another program's change shown by itself <= 550 ms, every one") &&
              met;
        met =
            BenchSupport::goal(toPad.Median <= kToPadGoalMs, "To Pad of every cart <= 1 s") && met;
        met = BenchSupport::goal(longestHold <= kHoldGoalMs, "every hold <= 50 ms, CPU") && met;
        met =
            BenchSupport::goal(longestWallHold <= kHoldGoalMs, "every hold <= 50 ms, wall") && met;
        // The memory's goal is a budget for the station's catalogue of that size.
        if (carts == kGoalCarts)
            met = BenchSupport::goal(added.Median <= kMemoryGoalMb,
                                     "store and browser <= 64 MB resident") &&
                  met;
        if (const int status = measureStart(carts, runs, program.File, program.Address, met))
            return status;
    }
    const auto reference = perCartUs.find(kLinearFrom);
    if (reference != perCartUs.end() && !sizes.empty()) {
        const int largest = *std::max_element(sizes.begin(), sizes.end());
        const double ratio = perCartUs[largest] / reference->second;
        std::printf("\ntime per cart at %d / at %d: %.2f\n", largest, kLinearFrom, ratio);
        met = BenchSupport::goal(ratio <= kLinearGoal, "time per cart <= 1.25 x that at 10,000") &&
              met;
    }
    return BenchSupport::exitStatus(met);
}
