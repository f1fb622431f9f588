/*
 * Converts one item's interleaved audio, of any channel count, to stereo at the output rate,
 * stretched by a ratio through SoundTouch. Setup must run before each item: it fixes the exact
 * output length and chooses either pass-through or a fresh SoundTouch. Process then feeds blocks
 * through one reused stereo buffer, and Finish flushes what remains and pads with silence. Every
 * write goes through appendLimited, which caps the output at the expected length.
 */
#include "cTimeStretcher.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>

namespace {

// How close to 1 a ratio must be to count as unstretched.
constexpr double kUnity = 1e-6;
// The highest rate the stretcher takes (it throws above it).
constexpr int kHighestStretchRate = 192000;

} // namespace

cTimeStretcher::cTimeStretcher() = default;

cTimeStretcher::~cTimeStretcher() = default;

void cTimeStretcher::Setup(int inputRate, int inputChannels, int outputRate, double ratio,
                           qint64 inputFrames) {
    // The player keeps ratios within bounds; this only guards the division below.
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        ratio = 1.0;
    m_inputChannels = std::max(1, inputChannels);
    m_produced = 0;
    // With 44100 input frames, 44100 Hz in, 48000 Hz out and ratio 0.9: 44100 * 48000 / 44100 *
    // 0.9 = 43200 frames.
    m_expected = std::llround(double(inputFrames) * outputRate / inputRate * ratio);
    m_passThrough = inputRate == outputRate && std::abs(ratio - 1.0) < kUnity;
    if (m_passThrough) {
        m_soundTouch.reset();
        return;
    }
    // This is the ceiling of inputRate / 192000. A rate of 192000 gives 1, and 200000 or 384000
    // gives 2, so the averaged rate never exceeds the limit.
    m_runLength = (inputRate + kHighestStretchRate - 1) / kHighestStretchRate;
    m_runFrames = 0;
    m_runSum[0] = m_runSum[1] = 0.0f;
    m_soundTouch = std::make_unique<soundtouch::SoundTouch>();
    m_soundTouch->setSampleRate(static_cast<uint>(inputRate / m_runLength));
    m_soundTouch->setChannels(2);
    // Rate converts to the output rate; tempo stretches the length by the ratio.
    m_soundTouch->setRate(double(inputRate) / m_runLength / outputRate);
    // A ratio of 0.9 gives a tempo of about 1.11, so the item plays faster and ends in 0.9 of its
    // time.
    m_soundTouch->setTempo(1.0 / ratio);
}

void cTimeStretcher::Process(const float* input, qint64 frames, std::vector<float>& out) {
    // Stereo at the output's rate goes out as it came, with no copy between.
    if (m_passThrough && m_inputChannels == 2) {
        appendLimited(input, frames, out);
        return;
    }
    m_stereo.resize(static_cast<size_t>(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        // Only the first two channels are read, and mono is copied to both sides.
        const float* frame = input + i * m_inputChannels;
        m_stereo[size_t(i) * 2] = frame[0];
        m_stereo[size_t(i) * 2 + 1] = m_inputChannels > 1 ? frame[1] : frame[0];
    }
    if (m_passThrough) {
        appendLimited(m_stereo.data(), frames, out);
        return;
    }
    // SoundTouch takes the averaged frames before receive reuses m_stereo as its output buffer.
    m_soundTouch->putSamples(m_stereo.data(), static_cast<uint>(bringDown(frames)));
    receive(out);
}

// Each run of frames becomes their average, in place; the frames that remain.
qint64 cTimeStretcher::bringDown(qint64 frames) {
    if (m_runLength == 1)
        return frames;
    qint64 kept = 0;
    for (qint64 i = 0; i < frames; ++i) {
        m_runSum[0] += m_stereo[size_t(i) * 2];
        m_runSum[1] += m_stereo[size_t(i) * 2 + 1];
        if (++m_runFrames < m_runLength)
            continue;
        // kept never passes i, so this overwrites only frames already summed.
        m_stereo[size_t(kept) * 2] = m_runSum[0] / float(m_runLength);
        m_stereo[size_t(kept) * 2 + 1] = m_runSum[1] / float(m_runLength);
        ++kept;
        m_runFrames = 0;
        m_runSum[0] = m_runSum[1] = 0.0f;
    }
    return kept;
}

void cTimeStretcher::Finish(std::vector<float>& out) {
    if (m_soundTouch) {
        m_soundTouch->flush();
        receive(out);
    }
    const qint64 missing = m_expected - m_produced;
    if (missing > 0) {
        // SoundTouch can give fewer frames than expected, so silence fills the gap; appendLimited
        // has already cut any excess.
        out.insert(out.end(), static_cast<size_t>(missing) * 2, 0.0f);
        m_produced = m_expected;
    }
}

void cTimeStretcher::receive(std::vector<float>& out) {
    constexpr uint kBlock = 4096;
    m_stereo.resize(kBlock * 2);
    for (;;) {
        const uint received = m_soundTouch->receiveSamples(m_stereo.data(), kBlock);
        if (received == 0)
            break;
        appendLimited(m_stereo.data(), received, out);
    }
}

void cTimeStretcher::appendLimited(const float* stereo, qint64 frames, std::vector<float>& out) {
    const qint64 take = std::min(frames, m_expected - m_produced);
    if (take <= 0)
        return;
    out.insert(out.end(), stereo, stereo + take * 2);
    m_produced += take;
}
