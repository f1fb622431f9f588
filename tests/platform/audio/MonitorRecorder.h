#pragma once

#include <QtGlobal>

#include <mutex>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// A recorder on the monitor of the sound server's default sink: when sound played there, as a
// listener at the device would have heard it. It records on a thread of the client library of
// its own and does not keep the sink from suspending.
//
// The sink renders a block of what is to play from the moment it renders on, and the monitor
// passes each rendering on as it plays: a delivery of blocks plays from its arrival on. A sink
// that takes audio back to play a change renders again, so a later delivery replaces what an
// earlier one said of the same moments. The first block after the sink resumes does not reach
// the monitor: a sound that starts the sink is heard from its end back.
class MonitorRecorder {
public:
    // A stretch of sound, on Clock::steadyNs.
    struct Sound {
        qint64 StartNs;
        qint64 EndNs; // just past its last loud frame
    };

    MonitorRecorder();
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    bool IsRecording() const { return m_stream != nullptr; }
    // The time up to which what played has been recorded.
    qint64 RecordedUntilNs() const;
    // The stretches of sound that played, or went on playing, between fromNs and toNs.
    std::vector<Sound> SoundsBetween(qint64 fromNs, qint64 toNs) const;
    // When sound first played at fromNs or after; 0 when none has been recorded yet.
    qint64 FirstSoundAfter(qint64 fromNs) const;

private:
    struct Block {
        qint64 Frame; // of the recording
        qint64 Frames;
        qint64 ArrivedNs;
    };
    // Loud or quiet frames of the recording, [FirstFrame, EndFrame).
    struct Stretch {
        qint64 FirstFrame;
        qint64 EndFrame;
        bool Loud;
    };
    // What played from StartNs to EndNs: the recording from Frame on.
    struct Played {
        qint64 StartNs;
        qint64 EndNs;
        qint64 Frame;
    };

    static void readable(pa_stream* stream, size_t bytes, void* self);
    void take(const float* samples, qint64 frames);
    std::vector<Played> playedLocked() const;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;

    mutable std::mutex m_mutex;
    std::vector<Block> m_blocks;
    std::vector<Stretch> m_stretches;
    qint64 m_frames = 0; // recorded so far
};
