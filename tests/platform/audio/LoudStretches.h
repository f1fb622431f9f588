#pragma once

#include <QtGlobal>

#include <vector>

// A recording of a sink's output cut into stretches of sound and of silence, by frame. Quiet
// runs shorter than the gap between two loud ones are a tone passing through zero, not silence.
class LoudStretches {
public:
    // Loud or quiet frames of the recording, [FirstFrame, EndFrame).
    struct Stretch {
        qint64 FirstFrame;
        qint64 EndFrame;
        bool Loud;
    };

    // Louder than this is sound (the test tones peak at 0.1).
    static constexpr float kLoud = 0.01f;

    explicit LoudStretches(qint64 gapFrames) : m_gapFrames(gapFrames) {}

    // The next frames of the recording, interleaved.
    void Take(const float* samples, qint64 frames, int channels);
    const std::vector<Stretch>& All() const { return m_stretches; }
    // Frames taken so far.
    qint64 Frames() const { return m_frames; }

private:
    const qint64 m_gapFrames;
    std::vector<Stretch> m_stretches;
    qint64 m_frames = 0;
};
