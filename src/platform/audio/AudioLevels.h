#pragma once

#include <QtGlobal>

// Level work on interleaved float samples (full scale 1.0): the level scanner and the
// compressor's gain, quiet-start cut and mix.
namespace AudioLevels {

// The largest sample, ignoring its sign.
float Peak(const float* samples, qint64 count);
void ApplyGain(float* samples, qint64 count, float gain);
// The first frame with a sample at or above the level; frames when there is none.
qint64 FirstFrameAtLevel(const float* samples, qint64 frames, int channels, float level);
// samples = samples * volume + over * volume, sample by sample.
void MixOver(float* samples, const float* over, qint64 count, float volume);

} // namespace AudioLevels
