// The break editor over one break of 2,000 and of 20,000 items, all at one time (as a malformed
// traffic export can make it), as the operator opens it from the menu: the window made, the
// break loaded and the window shown offscreen until it has painted. On the opened break: a cart
// added, the middle row removed, a row moved down and up, and OK, which writes the break into
// the log and reads the log again. The carts are in a real cart store, each item its own cart
// with its own (short) audio file, as at a station. Beside it the log player showing the same break
// as the split's current break. Each figure is the main thread's CPU time, which the machine's load
// does not stretch; the wall time is printed beside it. The sizes take turns on one CPU, in a
// process that has made its heap ready as the program does, after one uncounted opening.
//
// break_editor_bench [--runs=<n>] [--sizes=<n>,<n>...]
//
// Fails when a run opens the largest break in more than 500 ms, when the median time per item
// there is more than 1.25 times that at the smallest, when an operation on the largest break (an
// advert's start in the log player among them) holds the thread for more than 50 ms in a run or
// OK for more than 500 ms, or when the log player's showing the largest break takes more than
// 500 ms (median) or grows faster than the break. Exits 2 when it cannot set up its splits.
#include "AdvertLog_FN.h"
#include "AudioTestFiles.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "DataRoot.h"
#include "FakeAudioSettings.h"
#include "FakeEngine.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "PlayerCodes.h"
#include "ProfileIni.h"
#include "ProgramStartup.h"
#include "WarmHeap.h"
#include "cCartStore.h"
#include "cSettings.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmEditBreak.h"
#include "uLogPlayer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using BenchSupport::Spread;
using BenchSupport::threadCpuNs;

namespace {

constexpr double kOpenGoalMs = 500.0;
constexpr double kLinearGoal = 1.25;
constexpr double kOperationGoalMs = 50.0;
constexpr double kSaveGoalMs = 500.0;
constexpr float kBreakSeconds = 36000.0f;
constexpr int kStartsFollowed = 5;
// One item in this many names a cart the store does not hold, and is marked so.
constexpr int kMissingEvery = 50;
const QString kProfile = QStringLiteral("Bench");
const QDate kDay(2010, 11, 15);

// The main thread's CPU time and the wall time of one step, in milliseconds.
struct Cost {
    double cpuMs = 0.0;
    double wallMs = 0.0;
};

Cost measure(const std::function<void()>& step) {
    QElapsedTimer wall;
    const qint64 cpu = threadCpuNs();
    wall.start();
    step();
    return {double(threadCpuNs() - cpu) / 1e6, double(wall.nsecsElapsed()) / 1e6};
}

// Until the window has taken in what it was given and painted it.
bool settle(QWidget& window) {
    if (!BenchSupport::waitFor(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000))
        return false;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window.repaint();
    return true;
}

QString cartOf(int i) {
    return i % kMissingEvery == kMissingEvery - 1 ? QStringLiteral("99999")
                                                  : QString::number(1000 + i);
}

// One break of that many items at 10:00; a few are long, and one has a title that wraps.
bool writeLog(const QString& path, int items) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray content;
    for (int i = 0; i < items; ++i) {
        const QString title = i == items / 3 ? QStringLiteral("A very long title of an advert "
                                                              "that takes more than one line")
                                             : QStringLiteral("Advert %1").arg(i);
        const float length = i % 997 == 0 ? 3905.0f : float(10 + i % 50);
        content += AdvertLog_FN::MakeAdLogLineFromSeconds(kBreakSeconds, "AA", cartOf(i), title,
                                                          QStringLiteral("SCH%1").arg(i), length)
                       .value()
                       .toLatin1() +
                   "\r\n";
    }
    return file.write(content) == content.size() && file.flush();
}

// A store in root whose carts from 1000 on each have an audio file of their own.
std::unique_ptr<cCartStore> makeStore(const QString& root, int carts) {
    const QString folder = root + QStringLiteral("/Carts");
    const QString tone =
        AudioTestFiles::WriteWav(root + QStringLiteral("/tone.wav"), 0.02, 8000, 1);
    if (tone.isEmpty() || !QDir().mkpath(folder))
        return nullptr;
    QByteArray catalogue;
    for (int i = 0; i < carts; ++i) {
        const QByteArray reference = QByteArray::number(1000 + i);
        if (!QFile::copy(tone, folder + "/" + reference + ".wav"))
            return nullptr;
        catalogue += "[" + reference + "]\r\nTitle=Cart " + QByteArray::number(i) +
                     "\r\nFile=" + reference + ".wav\r\n";
    }
    QFile file(folder + "/Carts.ini");
    if (!file.open(QIODevice::WriteOnly) || file.write(catalogue) != catalogue.size() ||
        !file.flush())
        return nullptr;
    return std::make_unique<cCartStore>(folder);
}

// A profile of one split on stand-ins for the players, whose store holds most carts.
struct Station {
    FakeEngine::Players players{3};
    FakeAudioSettings audioSettings{3};
    std::unique_ptr<cCartStore> store;
    cSplits splits;

    // The break cued, as the split's current break; what failed otherwise.
    QString Load(const QString& root, int items) {
        store = makeStore(root, items);
        if (!store)
            return QStringLiteral("the carts' files could not be written");
        IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split1.ini"));
        if (!ini.load() || !ini.writeString("LogFiles", "SourceDirectory", root + "/Source") ||
            !ini.writeString("General", "TXChainCode", "AA") || !ini.save())
            return QStringLiteral("the split's settings could not be written");
        splits.SetEngine({&players, &audioSettings, store.get()});
        splits.Settings().SetNumberSplits(1);
        if (!splits.LoadProfile(kProfile))
            return QStringLiteral("the profile did not load");
        const std::int32_t day = SDDateTime::fromDate(kDay).Day;
        cSplit& split = *splits.Split(1);
        if (!writeLog(split.GetDestLogFileName(day, false), items))
            return QStringLiteral("the log could not be written");
        if (!split.OpenLogFileByDate(day))
            return QStringLiteral("the split did not read its log");
        if (!splits.BreakCueSD({day, kBreakSeconds}, true, true, false, true, 0, false) ||
            !split.CurrentBreak() || split.CurrentBreak()->Count() != items)
            return QStringLiteral("the break of %1 items was not cued").arg(items);
        return QString();
    }
};

using Figures = std::map<QString, std::vector<Cost>>;

// One opening of the break and the operations on it; false with the reason when it could not
// be measured.
bool editOnce(cSplits& splits, int items, Figures& figures, QString& why) {
    frmEditBreak::Services services;
    services.BackgroundColour = [] { return quint32(0xC0C0C0); };
    std::unique_ptr<frmEditBreak> editor;
    bool shown = false;
    figures[QStringLiteral("open")].push_back(measure([&] {
        editor = std::make_unique<frmEditBreak>(splits, services);
        editor->LoadBreak({SDDateTime::fromDate(kDay).Day, kBreakSeconds});
        editor->show();
        shown = settle(*editor);
    }));
    QTreeWidget* list = editor->SplitList(1);
    if (!shown || list->topLevelItemCount() != items) {
        why = QStringLiteral("the editor did not show the break's %1 items").arg(items);
        return false;
    }
    // As the operator scrolls to a row and clicks it.
    const auto select = [&](int row) {
        list->scrollToItem(list->topLevelItem(row));
        list->setCurrentItem(list->topLevelItem(row));
        settle(*editor);
    };
    const auto operation = [&](const char* name, const std::function<void()>& step) {
        figures[QLatin1String(name)].push_back(measure([&] {
            step();
            settle(*editor);
        }));
    };
    editor->CartBox(1)->setText(QStringLiteral("1030"));
    operation("add", [&] { editor->cmdAddHD_Click(1); });
    select(items / 2);
    operation("remove", [&] { editor->cmdRemoveHD_Click(1); });
    select(items / 2);
    operation("move", [&] { editor->cmdMoveHDDown_Click(1); });
    operation("move", [&] { editor->cmdMoveHDUp_Click(1); });
    bool saved = false;
    figures[QStringLiteral("OK")].push_back(measure([&] { saved = editor->cmdOK_Click(); }));
    if (!saved || splits.Split(1)->CurrentBreak()->Count() != items) {
        why = QStringLiteral("OK did not save the break of %1 items").arg(items);
        return false;
    }
    return true;
}

// The log player showing the split's current break afresh, as after a cue, and following the
// starts of a few adverts in the middle of it as the break plays.
bool showInPlayer(Station& station, int items, Figures& figures, QString& why) {
    cSplits& splits = station.splits;
    cSplit& split = *splits.Split(1);
    uLogPlayer player(splits);
    player.resize(225, 141);
    player.show();
    player.SetSplit(splits.Split(1));
    if (!settle(player)) {
        why = QStringLiteral("the log player was not shown");
        return false;
    }
    figures[QStringLiteral("log player")].push_back(measure([&] {
        player.UpdateItemList(false);
        settle(player);
    }));
    if (player.ItemList()->topLevelItemCount() != items) {
        why = QStringLiteral("the log player did not list the break's %1 items").arg(items);
        return false;
    }
    auto* logPlayer =
        static_cast<FakeEngine::FakePlayer*>(station.players.Player(split.LogPlayer()));
    const int status = logPlayer->status;
    logPlayer->status = PlayerCodes::kStatusPlaying;
    bool followed = true;
    for (int advert = items / 2; advert < items / 2 + kStartsFollowed && followed; ++advert) {
        const int builds = player.ItemListBuilds();
        figures[QStringLiteral("log player, an advert's start")].push_back(measure([&] {
            split.HandleLogPlayerEvent(PlayerCodes::kEventListItemStarted, float(advert));
            followed =
                BenchSupport::waitFor([&] { return player.ItemListBuilds() > builds; }, 10000) &&
                player.ItemList()->topLevelItem(advert - 1)->font(0).bold();
            settle(player);
        }));
    }
    logPlayer->status = status;
    if (!followed)
        why = QStringLiteral("the log player did not follow an advert's start");
    return followed;
}

struct Size {
    int items = 0;
    QTemporaryDir root;
    std::unique_ptr<Station> station;
    Figures figures;
};

std::vector<int> sizesOf(const QString& text) {
    std::vector<int> sizes;
    for (const QString& size : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(std::max(1, size.toInt()));
    return sizes;
}

Spread print(const QString& what, const std::vector<Cost>& costs) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (const Cost& cost : costs) {
        cpu.push_back(cost.cpuMs);
        wall.push_back(cost.wallMs);
    }
    const Spread spread = BenchSupport::printSpread(
        QStringLiteral("    %1, thread CPU").arg(what).toLatin1().constData(), cpu, "ms");
    BenchSupport::printSpread(QStringLiteral("    %1, wall").arg(what).toLatin1().constData(), wall,
                              "ms");
    return spread;
}

} // namespace

int main(int argc, char** argv) {
    BenchSupport::startBench(BenchSupport::Windows::Offscreen);
    WarmHeap::Reserve(ProgramStartup::kWarmHeapBytes);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = BenchSupport::runsOption(arguments, 7);
    const std::vector<int> sizeList =
        sizesOf(BenchSupport::option(arguments, "--sizes", "2000,20000"));
    if (sizeList.size() < 2)
        return BenchSupport::cannotMeasure("two sizes at least are needed");
    QStringList messages;
    MessageBox::setPresenter([&](const MessageBox::Request& request) {
        messages << request.text;
        return MessageBox::Answer::Ok;
    });
    Clock::setManual(QDateTime(kDay, QTime(9, 0)));

    std::vector<std::unique_ptr<Size>> sizes;
    for (const int items : sizeList) {
        auto size = std::make_unique<Size>();
        size->items = items;
        size->station = std::make_unique<Station>();
        DataRoot::setRoot(size->root.path());
        const QString why = size->root.isValid() ? size->station->Load(size->root.path(), items)
                                                 : QStringLiteral("no temporary folder");
        if (!why.isEmpty())
            return BenchSupport::cannotMeasure(why.toLocal8Bit().constData());
        sizes.push_back(std::move(size));
    }
    // The sizes are compared with each other: all are measured on one CPU.
    const int cpu = BenchSupport::keepThreadOnItsCpu();
    if (cpu < 0)
        std::printf("Not kept on one CPU: the sizes may be measured at different speeds\n");
    else
        std::printf("Measured on CPU %d\n", cpu);
    for (int run = -1; run < runs; ++run) {
        for (const auto& size : sizes) {
            DataRoot::setRoot(size->root.path());
            // The first opening makes Qt ready (fonts, style) and is not counted.
            Figures uncounted;
            Figures& figures = run < 0 ? uncounted : size->figures;
            QString why;
            // The windows failing at their work is a miss, not a bench that cannot measure.
            if (!editOnce(size->station->splits, size->items, figures, why) ||
                !showInPlayer(*size->station, size->items, figures, why)) {
                why += messages.isEmpty() ? QString() : QStringLiteral(": ") + messages.join("; ");
                std::printf("MISSED: %s\n", why.toLocal8Bit().constData());
                return 1;
            }
            if (run < 0)
                break;
        }
    }

    bool met = true;
    std::map<QString, std::vector<double>> perItemUs;
    for (const auto& size : sizes) {
        std::printf("A break of %d items, %d runs:\n", size->items, runs);
        for (const auto& [what, costs] : size->figures) {
            const Spread spread = print(what, costs);
            if (what == "open" || what == "log player")
                perItemUs[what].push_back(spread.Median * 1000.0 / size->items);
        }
    }
    // The editor's work is held in every run, as each is one an operator meets; the log
    // player's showing of a whole break afresh, once a cue, by the median of the runs.
    const auto cpuOf = [&](const QString& what) {
        std::vector<double> cpu;
        for (const Cost& cost : sizes.back()->figures.at(what))
            cpu.push_back(cost.cpuMs);
        return BenchSupport::spreadOf(cpu);
    };
    const auto hold = [&](const QString& what, bool everyRun, double goalMs) {
        const Spread cpu = cpuOf(what);
        const QByteArray text = QStringLiteral("%1 <= %2 ms %3")
                                    .arg(what)
                                    .arg(goalMs)
                                    .arg(everyRun ? "in every run" : "(median)")
                                    .toLatin1();
        met = BenchSupport::goal((everyRun ? cpu.Max : cpu.Median) <= goalMs, text.constData()) &&
              met;
    };
    std::printf("Goals at %d items (thread CPU):\n", sizes.back()->items);
    for (const QString& shown : {QStringLiteral("open"), QStringLiteral("log player")}) {
        const std::vector<double>& perItem = perItemUs[shown];
        std::printf("  %s: median %.3f us per item at %d, %.3f us at %d (ratio %.2f)\n",
                    shown.toLatin1().constData(), perItem.back(), sizes.back()->items,
                    perItem.front(), sizes.front()->items, perItem.back() / perItem.front());
        hold(shown, shown == "open", kOpenGoalMs);
        const QByteArray text = QStringLiteral("%1: time per item <= 1.25 x that at %2 items")
                                    .arg(shown)
                                    .arg(sizes.front()->items)
                                    .toLatin1();
        met =
            BenchSupport::goal(perItem.back() <= kLinearGoal * perItem.front(), text.constData()) &&
            met;
    }
    for (const char* operation : {"add", "remove", "move", "log player, an advert's start"})
        hold(QLatin1String(operation), true, kOperationGoalMs);
    hold(QStringLiteral("OK"), true, kSaveGoalMs);
    return met ? 0 : 1;
}
