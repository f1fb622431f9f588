/*
 * Converts audio by passing each block to a cTimeStretcher at ratio 1.0 and the target rate. The
 * stretcher writes interleaved stereo into m_stereo, which is appended to the caller's vector as
 * it is or folded to mono. Setup comes first, then Process per block, then Finish once.
 */
#include "cAudioConverter.h"

void cAudioConverter::Setup(int inputRate, int inputChannels, int outputRate, int outputChannels,
                            qint64 inputFrames) {
    // Any channel count other than 1 gives stereo.
    m_outputChannels = outputChannels == 1 ? 1 : 2;
    m_stretcher.Setup(inputRate, inputChannels, outputRate, 1.0, inputFrames);
}

void cAudioConverter::Process(const float* input, qint64 frames, std::vector<float>& out) {
    m_stereo.clear();
    m_stretcher.Process(input, frames, m_stereo);
    fold(out);
}

void cAudioConverter::Finish(std::vector<float>& out) {
    m_stereo.clear();
    m_stretcher.Finish(m_stereo);
    fold(out);
}

// The stretcher gives stereo; one channel takes the middle of the two.
void cAudioConverter::fold(std::vector<float>& out) {
    if (m_outputChannels == 2) {
        out.insert(out.end(), m_stereo.cbegin(), m_stereo.cend());
        return;
    }
    // The i + 1 bound skips a trailing unpaired sample.
    for (size_t i = 0; i + 1 < m_stereo.size(); i += 2)
        out.push_back((m_stereo[i] + m_stereo[i + 1]) * 0.5f);
}
