#pragma once

#include "LoudStretches.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// All that a pipe sink of the sound server rendered, read from the pipe it writes: every frame,
// once and in order. A pipe sink takes nothing back (it renders no rewinds), and its first
// rendering after it resumed goes down the pipe like the rest, so this record cannot be deaf
// where the sink's monitor is. How many frames a sound lasted is exact.
//
// Frames are dated from when they were read, against the last frame read then: the sink writes
// each rendering just before it plays it, so a frame is dated early by at most a rendering (2 ms
// with the monitor's recorder there), or late by how late the server's own thread ran.
class PipeSinkRecorder {
public:
    struct Span {
        qint64 StartNs;
        qint64 EndNs;
    };

    enum class Sample { S16, S32, Float32 }; // native byte order

    // Quiet runs shorter than this within a sound are silence the sink rendered there.
    static constexpr qint64 kGapNs = 1'000'000;

    // The pipe of the sink (the default one unless named) of the server the environment names, or
    // of the one at the address given; null where it is not a pipe sink of a format read here, or
    // its pipe cannot be opened.
    static std::unique_ptr<PipeSinkRecorder> ForSink(const QByteArray& sinkName,
                                                     const QByteArray& server = {});

    // Reads the pipe at path from now on; what it held already is left out.
    PipeSinkRecorder(const QString& path, Sample sample, int rate, int channels);
    ~PipeSinkRecorder();
    PipeSinkRecorder(const PipeSinkRecorder&) = delete;
    PipeSinkRecorder& operator=(const PipeSinkRecorder&) = delete;

    bool IsReading() const { return m_pipe >= 0; }
    // Waits until all the sink wrote before untilNs has been read; false when it was not within
    // timeoutMs.
    bool ReadUntil(qint64 untilNs, int timeoutMs) const;
    // The sounds rendered that played, or went on playing, between fromNs and toNs, in order.
    std::vector<Span> SoundsBetween(qint64 fromNs, qint64 toNs) const;

private:
    // The recording up to Frame had been read at Ns.
    struct Read {
        qint64 EndFrame;
        qint64 Ns;
    };

    void readAll();
    void take(const char* bytes, qint64 frames);
    qint64 nsOf(qint64 frame) const;

    const Sample m_sample;
    const int m_rate;
    const int m_channels;
    const int m_frameBytes;
    int m_pipe = -1;
    int m_stop[2] = {-1, -1};
    QByteArray m_partial; // the start of a frame the last read cut
    std::thread m_reader;

    mutable std::mutex m_mutex;
    LoudStretches m_stretches;
    std::vector<Read> m_reads;
    qint64 m_readUntilNs = 0;
};
