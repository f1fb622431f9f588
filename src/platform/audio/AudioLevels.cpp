/*
 * Plain loops over interleaved float buffers, where counts are samples; FirstFrameAtLevel alone
 * takes frames and channels and steps one frame's width at a time.
 */
#include "AudioLevels.h"

#include <algorithm>
#include <cmath>

namespace AudioLevels {

float Peak(const float* samples, qint64 count) {
    float peak = 0.0f;
    for (qint64 i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

void ApplyGain(float* samples, qint64 count, float gain) {
    for (qint64 i = 0; i < count; ++i)
        samples[i] *= gain;
}

qint64 FirstFrameAtLevel(const float* samples, qint64 frames, int channels, float level) {
    for (qint64 frame = 0; frame < frames; ++frame) {
        const float* first = samples + frame * channels;
        if (std::any_of(first, first + channels, [level](float s) { return std::abs(s) >= level; }))
            return frame;
    }
    // No sample reaching the level gives the buffer's whole length in frames.
    return frames;
}

void MixOver(float* samples, const float* over, qint64 count, float volume) {
    for (qint64 i = 0; i < count; ++i)
        samples[i] = samples[i] * volume + over[i] * volume;
}

} // namespace AudioLevels
