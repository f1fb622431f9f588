#pragma once

#include "cTimeStretcher.h"

#include <vector>

// Turns a stretch of audio into another sample rate and channel count (one or two). The
// output is exactly as long as the input at the new rate.
class cAudioConverter {
public:
    void Setup(int inputRate, int inputChannels, int outputRate, int outputChannels,
               qint64 inputFrames);
    // Appends the output of these input frames to out (interleaved, the output's channels).
    void Process(const float* input, qint64 frames, std::vector<float>& out);
    // The input has ended: the rest of the output.
    void Finish(std::vector<float>& out);

private:
    void fold(std::vector<float>& out);

    cTimeStretcher m_stretcher;
    int m_outputChannels = 2;
    std::vector<float> m_stereo;
};
