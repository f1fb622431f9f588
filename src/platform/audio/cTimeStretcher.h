#pragma once

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

// Turns one item's audio into the output's stereo frames at the output rate, time-stretched
// by a ratio (0.9 plays a 10 s item in 9 s) without changing its pitch. The output is
// exactly round(input frames * output rate / input rate * ratio) frames long, so that the
// players' events fall where the host expects them.
class cTimeStretcher {
public:
    cTimeStretcher();
    ~cTimeStretcher();

    void Setup(int inputRate, int inputChannels, int outputRate, double ratio, qint64 inputFrames);
    qint64 ExpectedFrames() const { return m_expected; }
    qint64 ProducedFrames() const { return m_produced; }
    bool IsComplete() const { return m_produced >= m_expected; }
    // Of frames frames of stereo input at the output's rate, how many the output takes as they
    // are, so that the caller may read them straight to where the output goes: none when the
    // item is stretched or converted, or has given its whole length.
    qint64 StraightFrames(qint64 frames) const {
        return m_passThrough && m_inputChannels == 2
                   ? std::clamp<qint64>(m_expected - m_produced, 0, frames)
                   : 0;
    }
    // The caller put frames frames of what StraightFrames allowed straight to the output.
    void TookStraight(qint64 frames) { m_produced += frames; }

    // Appends the output of these input frames to out (interleaved stereo).
    void Process(const float* input, qint64 frames, std::vector<float>& out);
    // The input has ended: the rest of the output, padded with silence to its full length.
    void Finish(std::vector<float>& out);

private:
    void appendLimited(const float* stereo, qint64 frames, std::vector<float>& out);
    void receive(std::vector<float>& out);
    qint64 bringDown(qint64 frames);

    std::unique_ptr<soundtouch::SoundTouch> m_soundTouch;
    bool m_passThrough = true;
    int m_inputChannels = 2;
    // Audio at rates above what the stretcher takes is averaged over runs of this many frames
    // first; a run that a block cuts off goes on in the next.
    int m_runLength = 1;
    int m_runFrames = 0;
    float m_runSum[2] = {0.0f, 0.0f};
    qint64 m_expected = 0;
    qint64 m_produced = 0;
    std::vector<float> m_stereo;
};
