#pragma once

#include "SoundServerQuery.h"
#include "cPlayerStream.h"
#include "cStreamProducer.h"

#include <QObject>
#include <QThread>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class cStreamMixer;
class cSilentOutput;
class cSinkOutput;
class cSoundServerClient;
class cStreamPump;

// The audio machinery behind the players: one stream per player, the producers on the
// engine thread, and one output per output device (a stream of the sound server, fed on the
// sound server client's thread, or the silent clock-driven output). Steered from the main
// thread; what the streams report is raised again there, as StreamEventRaised.
class cAudioEngine : public QObject {
    Q_OBJECT
public:
    enum class OutputMode { Automatic, Silent, Device };

    static constexpr int kSampleRate = 48000;

    // deviceOfPlayer gives the output device number of a player (0: the default output).
    cAudioEngine(int playerCount, const std::function<int(int)>& deviceOfPlayer,
                 OutputMode mode = OutputMode::Automatic);
    ~cAudioEngine() override;

    // Automatic: a sound device when the system offers one, unless TAVRIN_AUDIO_OUTPUT says
    // "silent" (or "device"); the default can be set for a whole program or test run.
    static void SetDefaultOutputMode(OutputMode mode);
    static OutputMode DefaultOutputMode();
    bool IsSilent() const { return m_silent; }
    // A sound device failed, and its players go on the silent output since.
    bool HasFailedOutput() const;

    // lengthSeconds: how long the plan plays, as its player counts the time left (0: unknown).
    void Load(int player, quint64 session, const QVector<PlannedItem>& plan,
              double lengthSeconds = 0.0);
    // Starts (or resumes) a player together with every other started in the same handler.
    void Start(int player);
    void Pause(int player);
    void Stop(int player);
    void SetGain(int player, float gain);
    void SetFade(int player, double startSeconds, double lengthSeconds);
    // Time reports come ten a second while a player plays; when nobody listens they need not
    // wake the main thread.
    void SetTimeReportsWanted(bool wanted);
    double Position(int player) const;
    const cPlayerStream* Stream(int player) const;
    // What a first play needs (the players' buffers, the decoder, the stretcher) is ready: the
    // engine thread readies it first thing after start-up.
    bool IsWarm() const;
    // Hands the engine thread the loads and stops of this handler and starts its batch, at once
    // (the silent output does this before a tick); otherwise this runs once the handler is done.
    void CommitStarts();
    void Shutdown();

signals:
    // On the main thread, in the order the streams raised them, whichever thread that was.
    void StreamEventRaised(const StreamEvent& event);
    // Once for each sound device that fails, whichever players it serves.
    void OutputFailed(const QString& text);

private:
    struct Output;
    // The sound devices the engine thread wakes itself; emptied before they go.
    class SinkWaker {
    public:
        void Add(cSinkOutput* sink);
        void WakeAll();
        void Clear();

    private:
        std::mutex m_mutex;
        std::vector<cSinkOutput*> m_sinks;
    };

    Output& outputFor(int device);
    void queueCommit();
    void wake(Output& output);
    void wakeSink(const Output& output);
    void remix(int player);
    void raiseOutputFailed(const cPlayerStream& stream, const QString& text);
    void report(const StreamEvent& event);
    void openSinks();
    // What a thread of the engine obtained when it asked for a better priority.
    void logPriority(const char* thread, const QString& obtained);
    void streamsReady();
    void outputFailed(int device, bool atStart, const QString& deviceName, const QString& reason);

    // The sound server's sinks when the engine started, which the device numbers name.
    const SoundServerQuery::Sinks m_devices;
    const bool m_silent;
    std::unique_ptr<QThread> m_thread;
    cStreamPump* m_pump = nullptr; // lives on the engine thread, deleted with it
    // The sound devices' connection and outputs; none on the silent output. A sink that failed
    // stays, inert, until the client stops.
    std::unique_ptr<cSoundServerClient> m_client;
    std::vector<std::unique_ptr<cSinkOutput>> m_sinks;
    const std::shared_ptr<SinkWaker> m_sinkWaker = std::make_shared<SinkWaker>();
    std::map<int, std::shared_ptr<cPlayerStream>> m_streams;
    std::map<int, int> m_deviceOfPlayer;
    std::map<int, std::unique_ptr<Output>> m_outputs;
    std::vector<int> m_pendingStarts;
    qint64 m_pendingSinceMs = 0;
    bool m_commitQueued = false;
};

Q_DECLARE_METATYPE(StreamEvent)
