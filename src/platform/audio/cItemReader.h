#pragma once

#include "cAudioDecoder.h"
#include "cTimeStretcher.h"

#include <vector>

// Reads one item's file and gives it out as stretched stereo output frames.
class cItemReader {
public:
    // The input frames the reader decodes at a time, and about what it is asked for in turn.
    static constexpr qint64 kChunkFrames = 4096;

    // False when the file cannot be read.
    bool Open(const QString& path, int outputRate, double ratio);
    qint64 ExpectedFrames() const { return m_stretcher.ExpectedFrames(); }
    // Every frame of the item has been given.
    bool IsDone() const { return m_done && m_pendingAt == m_pending.size(); }
    QString ErrorText() const { return m_decoder.ErrorText(); }
    // Up to frames frames into out; fewer only once it is done. Stereo at the output's rate is
    // decoded straight into out; anything else goes through the stretcher a chunk at a time,
    // and what out has no room for waits for the next read.
    qint64 Read(float* out, qint64 frames);

    // A moment of silence written as a file of another rate, then read and stretched to the
    // output rate as an item plays, so that the decoder's and the stretcher's code and tables
    // are in place before a first play needs them. The file goes again at once.
    static void WarmUp(int outputRate);

private:
    void readChunk();
    qint64 takePending(float* out, qint64 frames);

    cAudioDecoder m_decoder;
    cTimeStretcher m_stretcher;
    std::vector<float> m_input;
    std::vector<float> m_pending; // stretched, not yet given
    size_t m_pendingAt = 0;       // the first sample of m_pending not yet given
    bool m_done = true;
};
