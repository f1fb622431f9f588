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

    // A moment of silence written as a file of another rate, then read and stretched to the
    // output rate as an item plays, so that the decoder's and the stretcher's code and tables
    // are in place before a first play needs them. The file goes again at once.
    static void WarmUp(int outputRate);

private:
    cAudioDecoder m_decoder;
    cTimeStretcher m_stretcher;
    std::vector<float> m_input;
    bool m_done = true;
};
