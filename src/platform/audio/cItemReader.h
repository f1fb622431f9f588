#pragma once

#include "cAudioDecoder.h"
#include "cTimeStretcher.h"

#include <vector>

// Reads one item's file and gives it out as stretched stereo output frames, chunk by chunk.
class cItemReader {
public:
    // False when the file cannot be read.
    bool Open(const QString& path, int outputRate, double ratio);
    qint64 ExpectedFrames() const { return m_stretcher.ExpectedFrames(); }
    bool IsDone() const { return m_done; }
    QString ErrorText() const { return m_decoder.ErrorText(); }
    // Appends the output of about one chunk of input to out.
    void ReadChunk(std::vector<float>& out);

private:
    cAudioDecoder m_decoder;
    cTimeStretcher m_stretcher;
    std::vector<float> m_input;
    bool m_done = true;
};
