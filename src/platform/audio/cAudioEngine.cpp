#include "cAudioEngine.h"

#include <algorithm>
#include <cmath>

#include "Clock.h"
#include "LogSink.h"
#include "PlayerCodes.h"
#include "ThreadHandOff.h"
#include "ThreadPriority.h"
#include "VelmarSettings.h"
#include "cSilentOutput.h"
#include "cSinkOutput.h"
#include "cSoundServerClient.h"
#include "cStreamMixer.h"
#include "cStreamPump.h"

namespace {

cAudioEngine::OutputMode& defaultMode() {
    static cAudioEngine::OutputMode mode = cAudioEngine::OutputMode::Automatic;
    return mode;
}

// The sound server's sinks, read once; none where the players are silent whatever the system
// offers.
SoundServerQuery::Sinks devicesFor(cAudioEngine::OutputMode mode) {
    if (mode == cAudioEngine::OutputMode::Automatic)
        mode = cAudioEngine::DefaultOutputMode();
    if (mode == cAudioEngine::OutputMode::Silent)
        return {};
    return SoundServerQuery::List();
}

// Numbered as the audio settings list them, where the id of a device is the sound server's name
// of its sink; any other number is the server's default, whichever sink that is at the time.
struct DeviceChoice {
    QByteArray Sink; // empty: the default
    QString Name;
};

DeviceChoice deviceNumbered(const SoundServerQuery::Sinks& devices, int device) {
    if (device >= 1 && device <= devices.All.size())
        return {devices.All.at(device - 1).Name, devices.All.at(device - 1).Description};
    return {{}, devices.DefaultDescription()};
}

} // namespace

struct cAudioEngine::Output {
    std::unique_ptr<cStreamMixer> Mixer;
    std::unique_ptr<cSilentOutput> Silent;
    cSinkOutput* Sink = nullptr; // one of m_sinks, fed on the client thread
    QString FailedText;          // why a sound device's players play on the silent output
};

void cAudioEngine::SetDefaultOutputMode(OutputMode mode) {
    defaultMode() = mode;
}

cAudioEngine::OutputMode cAudioEngine::DefaultOutputMode() {
    if (defaultMode() != OutputMode::Automatic)
        return defaultMode();
    const QByteArray chosen = qgetenv("TAVRIN_AUDIO_OUTPUT").toLower();
    if (chosen == "silent")
        return OutputMode::Silent;
    if (chosen == "device")
        return OutputMode::Device;
    return OutputMode::Automatic;
}

cAudioEngine::cAudioEngine(int playerCount, const std::function<int(int)>& deviceOfPlayer,
                           OutputMode mode)
    : m_devices(devicesFor(mode)), m_silent(m_devices.All.isEmpty()),
      m_thread(std::make_unique<QThread>()) {
    qRegisterMetaType<StreamEvent>();
    m_thread->setObjectName(QStringLiteral("AudioEngine"));
    m_pump = new cStreamPump(kSampleRate);
    for (int player = 1; player <= playerCount; ++player) {
        auto stream = std::make_shared<cPlayerStream>(
            player, kSampleRate, [this](const StreamEvent& event) { report(event); });
        m_streams[player] = stream;
        m_pump->AddStream(stream);
        if (!m_silent)
            stream->SetStartFrames(qint64(cSinkOutput::kStartAheadUs) * kSampleRate / 1'000'000);
        // All players share one silent output; with sound devices each device has its own.
        const int device = m_silent ? 0 : deviceOfPlayer(player);
        m_deviceOfPlayer[player] = device;
        outputFor(device);
    }
    // A start's audio is in: its sound device is woken from the engine thread itself, so that the
    // start waits for no turn of the main thread, which a busy machine may hold back.
    m_pump->SetOnReady([this, waker = m_sinkWaker] {
        waker->WakeAll();
        ThreadHandOff::Post(this, [this] { streamsReady(); });
    });
    // A start waits for its first audio from the engine thread, however busy the machine: the
    // first thing that thread does is ask for a better priority, then ready what a play needs.
    ThreadHandOff::Post(m_pump, [this] {
        const QString obtained = ThreadPriority::RaiseCallingThread();
        ThreadHandOff::Post(this, [this, obtained] { logPriority("engine", obtained); });
    });
    m_pump->WarmUp();
    m_pump->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::finished, m_pump, &QObject::deleteLater);
    m_thread->start();
    // The devices open now, so that the first play finds them ready. They are fed from a thread
    // of their own, which decoding never holds up.
    if (!m_silent)
        openSinks();
    if (VelmarSettings().DebugMode() != 0)
        LogSink::Write(QStringLiteral("Audio engine started with %1 players on %2")
                           .arg(playerCount)
                           .arg(m_silent ? QStringLiteral("the silent output")
                                         : QStringLiteral("sound devices")));
}

cAudioEngine::~cAudioEngine() {
    Shutdown();
}

cAudioEngine::Output& cAudioEngine::outputFor(int device) {
    auto& output = m_outputs[device];
    if (!output) {
        output = std::make_unique<Output>();
        output->Mixer = std::make_unique<cStreamMixer>([pump = m_pump] { pump->Schedule(); });
        if (m_silent)
            output->Silent = std::make_unique<cSilentOutput>(*output->Mixer, kSampleRate,
                                                             [this] { CommitStarts(); });
    }
    return *output;
}

void cAudioEngine::wake(Output& output) {
    if (output.Silent) {
        output.Silent->Wake(m_pendingSinceMs);
        return;
    }
    wakeSink(output);
}

void cAudioEngine::wakeSink(const Output& output) {
    if (cSinkOutput* sink = output.Sink)
        sink->Wake();
}

void cAudioEngine::logPriority(const char* thread, const QString& obtained) {
    if (VelmarSettings().DebugMode() != 0)
        LogSink::Write(
            QStringLiteral("Audio %1 thread priority: %2").arg(QLatin1String(thread), obtained));
}

void cAudioEngine::streamsReady() {
    for (auto& [device, output] : m_outputs) {
        if (output->Silent)
            output->Silent->Poke();
    }
}

void cAudioEngine::SinkWaker::Add(cSinkOutput* sink) {
    const std::lock_guard lock(m_mutex);
    m_sinks.push_back(sink);
}

void cAudioEngine::SinkWaker::WakeAll() {
    const std::lock_guard lock(m_mutex);
    for (cSinkOutput* sink : m_sinks)
        sink->Wake();
}

void cAudioEngine::SinkWaker::Clear() {
    const std::lock_guard lock(m_mutex);
    m_sinks.clear();
}

void cAudioEngine::openSinks() {
    const auto sinks = &m_sinks; // filled before the client starts, unchanged until it stops
    m_client = std::make_unique<cSoundServerClient>(
        [sinks] {
            for (const auto& sink : *sinks)
                sink->Open();
        },
        [sinks](bool wasReady, const QString& reason) {
            for (const auto& sink : *sinks)
                sink->ServerFailed(wasReady, reason);
        },
        [this](const QString& obtained) {
            ThreadHandOff::Post(this, [this, obtained] { logPriority("output", obtained); });
        });
    for (auto& [device, output] : m_outputs) {
        const DeviceChoice chosen = deviceNumbered(m_devices, device);
        // Runs on the client thread, where the sink has stopped before the engine hears of it:
        // nothing but the silent output reads the mix from then on.
        auto failed = [this, device, name = chosen.Name](bool atStart, const QString& reason) {
            ThreadHandOff::Post(this, [=, this] { outputFailed(device, atStart, name, reason); });
        };
        m_sinks.push_back(std::make_unique<cSinkOutput>(*output->Mixer, *m_client, chosen.Sink,
                                                        kSampleRate, std::move(failed)));
        output->Sink = m_sinks.back().get();
        m_sinkWaker->Add(output->Sink);
    }
    m_client->Start();
}

// A sound device that does not start, or stops with an error, would leave its players playing
// for ever: they go on, in time, on a silent output, and each hears why.
void cAudioEngine::outputFailed(int device, bool atStart, const QString& deviceName,
                                const QString& reason) {
    const auto found = m_outputs.find(device);
    if (found == m_outputs.end() || !m_thread || found->second->Silent)
        return;
    Output& output = *found->second;
    output.Sink = nullptr;
    output.FailedText =
        (atStart ? QStringLiteral("Audio output '%1' could not start (%2); its players go on "
                                  "without sound")
                 : QStringLiteral("Audio output '%1' stopped (%2); its players go on "
                                  "without sound"))
            .arg(deviceName, reason);
    LogSink::Write(output.FailedText);
    output.Silent =
        std::make_unique<cSilentOutput>(*output.Mixer, kSampleRate, [this] { CommitStarts(); });
    // Players that waited for the device start from when they asked; what played goes on now.
    bool playing = false, waiting = false;
    for (const auto& [player, stream] : m_streams) {
        if (m_deviceOfPlayer[player] != device)
            continue;
        playing = playing || stream->IsPlaying();
        waiting = waiting || stream->IsWaitingToStart();
        if (stream->IsPlaying() || stream->IsWaitingToStart())
            raiseOutputFailed(*stream, output.FailedText);
    }
    const qint64 now = Clock::monotonicMs();
    output.Silent->Wake(waiting && !playing ? std::min(m_pendingSinceMs, now) : now);
    emit OutputFailed(output.FailedText);
}

bool cAudioEngine::HasFailedOutput() const {
    return std::any_of(m_outputs.cbegin(), m_outputs.cend(),
                       [](const auto& entry) { return !entry.second->FailedText.isEmpty(); });
}

void cAudioEngine::raiseOutputFailed(const cPlayerStream& stream, const QString& text) {
    StreamEvent event;
    event.Player = stream.Player();
    event.Session = stream.Session();
    event.Code = PlayerCodes::kEventError;
    event.Value = PlayerCodes::kErrorOutputFailed;
    event.Text = text;
    report(event);
}

// Whichever thread raised it, a report reaches the main thread in the order it was raised, by the
// hand-off the thread checker follows; one still on its way when the engine goes goes with it.
void cAudioEngine::report(const StreamEvent& event) {
    ThreadHandOff::Post(this, [this, event] { emit StreamEventRaised(event); });
}

void cAudioEngine::Load(int player, quint64 session, const QVector<PlannedItem>& plan,
                        double lengthSeconds) {
    const auto it = m_streams.find(player);
    if (it == m_streams.end())
        return;
    it->second->Reset(session, std::llround(lengthSeconds * kSampleRate));
    if (m_pump) {
        m_pump->Load(player, session, plan);
        queueCommit();
    }
}

void cAudioEngine::Start(int player) {
    if (!m_pump || !m_streams.count(player))
        return;
    if (m_pendingStarts.empty())
        m_pendingSinceMs = Clock::monotonicMs();
    m_pendingStarts.push_back(player);
    queueCommit();
}

void cAudioEngine::queueCommit() {
    if (m_commitQueued)
        return;
    m_commitQueued = true;
    QMetaObject::invokeMethod(this, &cAudioEngine::CommitStarts, Qt::QueuedConnection);
}

void cAudioEngine::CommitStarts() {
    m_commitQueued = false;
    if (m_pump)
        m_pump->Commit();
    if (m_pendingStarts.empty())
        return;
    std::map<int, std::vector<std::shared_ptr<cPlayerStream>>> batches;
    for (int player : m_pendingStarts) {
        m_streams[player]->RequestStart();
        batches[m_deviceOfPlayer[player]].push_back(m_streams[player]);
    }
    m_pendingStarts.clear();
    for (auto& [device, streams] : batches) {
        Output& output = outputFor(device);
        // A play on a device that has failed goes on without sound, and says so.
        if (!output.FailedText.isEmpty()) {
            for (const auto& stream : streams)
                raiseOutputFailed(*stream, output.FailedText);
        }
        output.Mixer->AddStartBatch(std::move(streams));
        wake(output);
    }
}

// What a sound device has queued of a playing player no longer holds: it is mixed again from
// what plays next, so that the change is heard at once.
void cAudioEngine::remix(int player) {
    Output& output = outputFor(m_deviceOfPlayer[player]);
    if (!output.Sink)
        return;
    output.Mixer->MarkChanged();
    output.Sink->Wake();
}

void cAudioEngine::Pause(int player) {
    const auto it = m_streams.find(player);
    if (it == m_streams.end())
        return;
    std::erase(m_pendingStarts, player);
    const bool playing = it->second->IsPlaying();
    it->second->Pause();
    if (playing)
        remix(player);
}

void cAudioEngine::Stop(int player) {
    const auto it = m_streams.find(player);
    if (it == m_streams.end())
        return;
    std::erase(m_pendingStarts, player);
    const bool playing = it->second->IsPlaying();
    it->second->Stop();
    if (m_pump) {
        m_pump->Stop(player);
        queueCommit();
    }
    if (playing)
        remix(player);
}

void cAudioEngine::SetGain(int player, float gain) {
    const auto it = m_streams.find(player);
    if (it == m_streams.end())
        return;
    it->second->SetGain(gain);
    if (it->second->IsPlaying())
        remix(player);
}

void cAudioEngine::SetFade(int player, double startSeconds, double lengthSeconds) {
    const auto it = m_streams.find(player);
    if (it == m_streams.end())
        return;
    it->second->SetFade(qint64(startSeconds * kSampleRate), qint64(lengthSeconds * kSampleRate));
    if (it->second->IsPlaying())
        remix(player);
}

void cAudioEngine::SetTimeReportsWanted(bool wanted) {
    for (auto& [player, stream] : m_streams)
        stream->SetTimeReportsWanted(wanted);
}

double cAudioEngine::Position(int player) const {
    const auto it = m_streams.find(player);
    return it == m_streams.end() ? 0.0 : double(it->second->ConsumedFrames()) / kSampleRate;
}

bool cAudioEngine::IsWarm() const {
    return m_pump && m_pump->IsWarm();
}

const cPlayerStream* cAudioEngine::Stream(int player) const {
    const auto it = m_streams.find(player);
    return it == m_streams.end() ? nullptr : it->second.get();
}

void cAudioEngine::Shutdown() {
    if (!m_thread)
        return;
    for (auto& [player, stream] : m_streams)
        stream->Stop();
    m_pendingStarts.clear();
    for (auto& [device, output] : m_outputs)
        output->Silent.reset();
    // The sinks go once their thread has ended and the pump as its thread finishes; nothing may
    // reach them after, and the mixers they read from go only once they are gone.
    for (auto& [device, output] : m_outputs)
        output->Sink = nullptr;
    m_sinkWaker->Clear();
    if (m_client) {
        m_client->Stop([this] {
            for (const auto& sink : m_sinks)
                sink->Close();
        });
        m_sinks.clear();
        m_client.reset();
    }
    // The pump goes on its thread as that ends (~cStreamPump), after all this thread gave it.
    ThreadHandOff::Released(m_pump);
    m_pump = nullptr;
    m_thread->quit();
    m_thread->wait();
    m_thread.reset();
    m_outputs.clear();
}
