// An input edge on a serial I/O box (a pseudo-terminal) plays a break on two splits to a private
// PulseAudio server: the time from the edge to the first sample heard at the sink's monitor (the
// onset of the break's opening tone, which must be heard its whole length), at every phase of the
// poll, with the sink suspending whenever idle and then kept awake; then the CPU time of polling
// the box, an I/O card and a joystick. Exits 1 when a goal is missed, whatever else could not be
// measured; 2 when it cannot measure, a case whose starts could not all be judged among them (it
// says so and goes on to the others).
//
// hardware_bench [seconds of polling]
#include "AdvertLog_FN.h"
#include "AudioTestFiles.h"
#include "BenchDataRoot.h"
#include "BenchSupport.h"
#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "HeardSound.h"
#include "HeardStarts.h"
#include "IDateTimeUtility.h"
#include "IJoystickDriver.h"
#include "IniFile.h"
#include "LinkSettings.h"
#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"
#include "ProfileIni.h"
#include "UnjudgedCases.h"
#include "cHardwareInputActions.h"
#include "cHardwareLines.h"
#include "cHardwareManager.h"
#include "cPlayerStream.h"
#include "cPlayers.h"
#include "cSettings.h"
#include "cSimulatedDioDriver.h"
#include "cSplit.h"
#include "cSplits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <pty.h>
#include <termios.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using BenchSupport::steadyNs;
using BenchSupport::waitFor;
using namespace Hardware3_FN;

namespace {

constexpr int kSplits = 2;
constexpr int kRounds = 40;
constexpr int kAwakeRounds = 20;
const QString kProfile = QStringLiteral("Bench");

// A serial I/O box on a pseudo-terminal that answers every "!R" at once with its inputs.
class BenchBox {
public:
    BenchBox() {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        tcgetattr(m_slave, &raw);
        cfmakeraw(&raw);
        tcsetattr(m_slave, TCSANOW, &raw);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
        m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { answer(); });
    }
    ~BenchBox() {
        m_notifier.reset();
        close(m_master);
        close(m_slave);
    }
    QString path() const { return m_path; }
    // The box's input lines; a change shows in the answer to the next request.
    int inputs = 0;
    int requests = 0;

private:
    void answer() {
        char buffer[256];
        ssize_t got = 0;
        while ((got = ::read(m_master, buffer, sizeof buffer)) > 0)
            m_pending.append(buffer, static_cast<int>(got));
        int end = 0;
        while ((end = m_pending.indexOf('\r')) >= 0) {
            if (m_pending.left(end) == "!R") {
                ++requests;
                const QByteArray reply = "!I" + QByteArray::number(inputs) + "\r";
                if (::write(m_master, reply.constData(), size_t(reply.size())) != reply.size())
                    std::fprintf(stderr, "box write failed\n");
            }
            m_pending.remove(0, end + 1);
        }
    }
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class BenchJoystick : public IJoystickDriver {
public:
    int NumDevs() override { return 1; }
    bool GetDevCaps(int, Capabilities& caps) override {
        caps = {8, true};
        return true;
    }
    bool GetPosition(int, Position& position) override {
        position = {0, kPOVCentred};
        return true;
    }
};

bool writeProfile(const QString& sourceFolder) {
    for (int n = 1; n <= kSplits; ++n) {
        IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split%1.ini").arg(n));
        if (!ini.load())
            return false;
        ini.writeString("LogFiles", "SourceDirectory", sourceFolder);
        ini.writeString("LogFiles", "Prefix", "AD");
        ini.writeString("General", "TXChainCode", QString(QChar('A' + n - 1)));
        if (!ini.save())
            return false;
    }
    return true;
}

// Split 1's break opens with a short tone that the recorder times; the rest is silence, so that
// the splits starting together do not blur it.
constexpr double kToneSeconds = 0.15;
constexpr qint64 kToneNs = qint64(kToneSeconds * 1e9);

bool addCarts(TemporaryCartStore& carts) {
    return carts.AddCart("1001", kToneSeconds) && carts.AddSilentCart("1002", 2.0) &&
           carts.AddSilentCart("2001", 2.0) && carts.AddSilentCart("2002", 2.0);
}

bool writeDay(cSplit& split, int number, std::int32_t day) {
    QFile file(split.GetDestLogFileName(day, false));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    for (const int cart : {1, 2})
        file.write(AdvertLog_FN::MakeAdLogLine("09:30:00", split.LogTXChainCode(),
                                               QString::number(number * 1000 + cart), "Advert",
                                               QString(), 2.0f)
                       .value()
                       .toUtf8() +
                   "\r\n");
    return true;
}

// Card 1 the box (line 1 plays the break, line 5 shows audio running), card 2 an I/O card of
// 16 inputs and 16 outputs with a flashing output, card 3 a joystick with 8 buttons and a hat.
void setUpCards(cSimulatedDioDriver& dio) {
    ResetHardwareCards();
    HWCard& box = Card(1);
    box.Type = hwCardSerial;
    box.Reference = 1;
    GetNumberHardwareLines(box, true);
    for (int m = 1; m <= 8; ++m)
        box.Line(m).LineType = m <= 4 ? hwLineInput : hwLineOutput;
    box.Line(1).Action = hwaLogOther;
    box.Line(1).ActionData[1] = 1;
    box.Line(5).Action = hwaMiscOutput;
    box.Line(5).ActionData[1] = hwmAudioRunning;
    cSimulatedDioDriver::Board board;
    board.Info.DigitalInputChannels = 16;
    board.Info.DigitalOutputChannels = 16;
    dio.AddBoard(0, board);
    Card(2).Type = hwCardAdvantech;
    GetNumberHardwareLines(Card(2), true);
    Card(3).Type = hwCardJoystick;
    GetNumberHardwareLines(Card(3), true);
}

// Notes when an input edge reaches the callback, then hands it on.
class TimingCallback : public IHardware3Callback {
public:
    explicit TimingCallback(IHardware3Callback& next) : m_next(next) {}
    qint64 lastNs = 0;
    void ProcessHardware(std::int16_t card, std::int16_t line) override {
        lastNs = steadyNs();
        m_next.ProcessHardware(card, line);
    }

private:
    IHardware3Callback& m_next;
};

// Runs the event loop for that long without waking for anything of its own.
void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// What plays a break at an input edge, and hears it.
struct EdgeRig {
    BenchBox& Box;
    cSplits& Splits;
    const cPlayerStream& Stream; // split 1's log player's
    const TimingCallback& Timing;
};

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// Edges at every phase of the poll, each round waiting a different part of a period first, heard
// by the recorder; whether the goal was not missed, or nothing when it could not measure. A break
// that does not start, or a tone not heard, counts as never heard; unjudged notes the case where
// its starts could not all be judged, its goal judged on the rest.
std::optional<bool> measureEdges(EdgeRig& rig, const MonitorRecorder& recorder, int rounds,
                                 const char* title, UnjudgedCases& unjudged) {
    const int goalMs = cHardwareManager::kPollIntervalMs + 10;
    std::vector<double> detections, starts, engineSays;
    HeardStarts heardStarts;
    for (int round = 0; round < rounds; ++round) {
        runFor(20 + (round * 100 / rounds) % 100);
        const qint64 edgeNs = steadyNs();
        rig.Box.inputs = 1;
        // A break that does not start is not heard: counted below.
        const bool started = waitFor([&] { return rig.Stream.StartedAtDeviceNs() != 0; }, 5000);
        // Heard once the recorder has heard the whole tone and what follows, however late the
        // engine's own time of its first sample is.
        const qint64 heardByNs = std::max(edgeNs, rig.Timing.lastNs) + kToneNs + 250'000'000;
        if (!waitFor([&] { return recorder.RecordedUntilNs() >= heardByNs; }, 5000)) {
            std::fprintf(stderr, "the monitor stopped hearing the sink\n");
            return std::nullopt;
        }
        const HeardSound heard = HeardSound::Find(recorder, edgeNs, heardByNs, kToneNs);
        heardStarts.Add(heard, edgeNs, QStringLiteral("edge %1").arg(round + 1),
                        rig.Stream.StartedAtDeviceNs());
        if (started && heard.OnsetNs != 0) {
            detections.push_back(ms(rig.Timing.lastNs - edgeNs));
            starts.push_back(ms(heard.OnsetNs - rig.Timing.lastNs));
            engineSays.push_back(ms(rig.Stream.StartedAtDeviceNs() - edgeNs));
        }
        rig.Box.inputs = 0;
        if (!waitFor([] { return !Card(1).Line(1).State; }, 5000)) {
            std::fprintf(stderr, "the box's line did not fall\n");
            return std::nullopt;
        }
        rig.Splits.BreakReCueCurrent(false, 0);
        rig.Splits.BreakCueInPlayers(false, 0);
        if (!waitFor([&] { return rig.Stream.IsReady(); }, 5000)) {
            std::fprintf(stderr, "the break was not cued again\n");
            return std::nullopt;
        }
    }
    std::printf("Input edge on the serial box to the first sample of the break heard at the "
                "sink's monitor, poll every %d ms, %s:\n",
                cHardwareManager::kPollIntervalMs, title);
    const BenchSupport::Spread latency =
        BenchSupport::printSpread("  edge to the onset heard", heardStarts.Ms(), "ms");
    BenchSupport::printSpread("  of which edge to the callback", detections, "ms");
    BenchSupport::printSpread("  of which callback to the onset heard", starts, "ms");
    BenchSupport::printSpread("  edge to the first sample as the engine says", engineSays, "ms");
    heardStarts.Print("  ");
    unjudged.Note(QString::fromUtf8(title), heardStarts, true, "  ");
    // An edge at the worst moment waits a whole poll.
    const QByteArray goalText =
        "edge to the onset heard: median and max <= " + QByteArray::number(goalMs) +
        " ms, every tone heard whole";
    return UnjudgedCases::Goal(heardStarts,
                               heardStarts.NotWhole() == 0 && latency.Median <= goalMs &&
                                   latency.Max <= goalMs,
                               goalText.constData());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int pollSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    // The splits play to a sound device, a sound server of the bench's own.
    const PrivateSoundServer sound({}, PrivateSoundServer::Sinks::Pipe);
    if (!sound.IsRunning())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    const BenchDataRoot root;
    if (!root.IsMade())
        return BenchSupport::cannotMeasure("no temporary folder");
    const QString sourceFolder = root.Path() + QStringLiteral("/Source");
    TemporaryCartStore carts;
    if (!addCarts(carts) || !QDir().mkpath(sourceFolder) || !writeProfile(sourceFolder))
        return BenchSupport::cannotMeasure("the profile cannot be written");
    cPlayers players(3 * kSplits, cAudioEngine::OutputMode::Device);
    if (players.Engine()->IsSilent())
        return BenchSupport::cannotMeasure("the engine chose the silent output");
    cSplits splits;
    splits.SetEngine({&players, nullptr, &carts.Store()});
    splits.Settings().SetNumberSplits(kSplits);
    const std::int32_t today = IDateTimeUtility::NowSD().Day;
    bool ready = splits.LoadProfile(kProfile);
    for (int n = 1; ready && n <= kSplits; ++n)
        ready = writeDay(*splits.Split(n), n, today);
    ready = ready && splits.OpenLogFileByDate(today) &&
            splits.BreakCueSD({today, 9.5f * 3600.0f}, true, true, false, false, 0, false);
    if (!ready)
        return BenchSupport::cannotMeasure("the splits cannot be loaded");

    BenchBox box;
    LinkSettings::setSerialDevice(1, box.path());
    auto dioDriver = std::make_unique<cSimulatedDioDriver>();
    cSimulatedDioDriver& dio = *dioDriver;
    HardwareDrivers::SetDio(std::move(dioDriver));
    HardwareDrivers::SetJoystick(std::make_unique<BenchJoystick>());
    setUpCards(dio);
    cHardwareLines lines;
    splits.SetLinks({nullptr, &lines, nullptr});
    cHardwareInputActions actions;
    cHardwareInputActions::Targets targets;
    targets.Splits = &splits;
    actions.SetTargets(targets);
    TimingCallback timing(actions);
    gHardwareCallback = &timing;
    cHardwareManager manager;
    manager.SetSilent(true);
    manager.LoadSettings(true);

    // The sink suspends between the edges, as a station's device does; then it is kept awake, so
    // that the recorder hears each tone from its first frame.
    EdgeRig rig{box, splits, *players.Engine()->Stream(splits.Split(1)->LogPlayer()), timing};
    bool met = true;
    UnjudgedCases unjudged;
    for (const auto& [sink, rounds, title] :
         {std::tuple{MonitorRecorder::Sink::MaySuspend, kRounds, "the sink suspending when idle"},
          std::tuple{MonitorRecorder::Sink::KeptAwake, kAwakeRounds, "the sink kept awake"}}) {
        MonitorRecorder recorder(QByteArray(), sink);
        if (!recorder.IsRecording())
            return unjudged.Status(met, "the sink's monitor cannot be recorded");
        const std::optional<bool> edgesMet = measureEdges(rig, recorder, rounds, title, unjudged);
        if (!edgesMet)
            return unjudged.Status(met, "an edge could not be played and heard");
        met = *edgesMet && met;
    }

    // Polling alone, with the engine stopped: the three cards, a flashing output, the box
    // answering every poll (its share of the CPU time is counted too).
    players.Close();
    SetHardware(117, hwFlash);
    const int requestsBefore = box.requests;
    const double cpuBefore = BenchSupport::cpuSeconds();
    const qint64 startNs = steadyNs();
    runFor(pollSeconds * 1000);
    const double cpu = BenchSupport::cpuSeconds() - cpuBefore;
    const double wall = double(steadyNs() - startNs) / 1e9;
    std::printf("Polling three cards (serial box, I/O card, joystick) for %.1f s: %d polls of the "
                "box, %.3f s CPU (%.2f%% of one core, %.3f ms a poll)\n",
                wall, box.requests - requestsBefore, cpu, 100.0 * cpu / wall,
                1000.0 * cpu / std::max(1, box.requests - requestsBefore));
    gHardwareCallback = nullptr;
    manager.CloseCards();
    return unjudged.Status(met);
}
