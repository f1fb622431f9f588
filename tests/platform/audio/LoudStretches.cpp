/*
 * Splits interleaved samples, fed in successive calls, into alternating loud and quiet frame
 * stretches, folding any quiet run shorter than the gap into the loud stretch before it.
 */
#include "LoudStretches.h"

#include <cmath>

void LoudStretches::Take(const float* samples, qint64 frames, int channels) {
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 frame = m_frames + i;
        bool loud = false;
        for (int channel = 0; channel < channels; ++channel)
            loud = loud || std::fabs(samples[i * channels + channel]) > kLoud;
        const size_t count = m_stretches.size();
        if (count > 0 && m_stretches.back().Loud == loud)
            m_stretches.back().EndFrame = frame + 1;
        else if (loud && count >= 2 &&
                 m_stretches.back().EndFrame - m_stretches.back().FirstFrame < m_gapFrames) {
            // A tone passing through zero: one stretch of sound.
            m_stretches.pop_back();
            // Stretches alternate, so the one left after the pop is loud: with a gap of 480, loud
            // [0,100), quiet [100,300) and a loud frame 300 become loud [0,301).
            m_stretches.back().EndFrame = frame + 1;
        } else
            m_stretches.push_back({frame, frame + 1, loud});
    }
    // Frame numbers run on across calls.
    m_frames += frames;
}
