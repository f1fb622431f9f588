// All that a pipe sink rendered, read from its pipe: each sound's length to the frame, whatever
// the pipe held before the recorder began left out.
#include "PipeSinkRecorder.h"
#include "Clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <ostream>
#include <type_traits>
#include <vector>

namespace PipeSinkRecorderTest {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr qint64 kMs = 1'000'000;

// The pipe as the sink holds it: open for reading and writing, never blocking.
class SinkPipe {
public:
    SinkPipe() {
        m_path = m_folder.path() + QStringLiteral("/sink.pipe");
        const QByteArray path = QFile::encodeName(m_path);
        if (::mkfifo(path.constData(), 0600) == 0)
            m_fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~SinkPipe() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    const QString& Path() const { return m_path; }
    bool IsOpen() const { return m_fd >= 0; }

    // Frames of a 440 Hz tone at 0.1 (loud from its first frame to its last) or of silence, as
    // 16-bit or float samples.
    template <class Sample> bool Write(qint64 frames, bool loud) {
        std::vector<Sample> samples;
        for (qint64 frame = 0; frame < frames; ++frame) {
            const double value =
                loud ? 0.1 * std::cos(2.0 * std::numbers::pi * 440.0 * double(frame) / kRate) : 0.0;
            for (int channel = 0; channel < kChannels; ++channel)
                samples.push_back(std::is_same_v<Sample, float> ? Sample(value)
                                                                : Sample(value * 32767.0));
        }
        const auto bytes = ssize_t(samples.size() * sizeof(Sample));
        return ::write(m_fd, samples.data(), size_t(bytes)) == bytes;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    int m_fd = -1;
};

// Frames written one after another: loud (a tone) or silent.
struct Piece {
    qint64 Frames;
    bool Loud;
};

struct PipeCase {
    const char* Name;
    PipeSinkRecorder::Sample Sample;
    std::vector<Piece> Written;
    std::vector<qint64> SoundFrames; // of each sound read, in order
};

void PrintTo(const PipeCase& c, std::ostream* out) {
    *out << c.Name;
}

class PipeSinkRecorderReads : public testing::TestWithParam<PipeCase> {};

TEST_P(PipeSinkRecorderReads, EverySoundToTheFrameAndNothingFromBeforeItBegan) {
    const PipeCase& c = GetParam();
    SinkPipe pipe;
    ASSERT_TRUE(pipe.IsOpen());
    const bool s16 = c.Sample == PipeSinkRecorder::Sample::S16;
    const auto write = [&](const Piece& piece) {
        return s16 ? pipe.Write<qint16>(piece.Frames, piece.Loud)
                   : pipe.Write<float>(piece.Frames, piece.Loud);
    };
    // Rendered before the recorder began: not part of what it heard.
    ASSERT_TRUE(write({4800, true}));
    PipeSinkRecorder recorder(pipe.Path(), c.Sample, kRate, kChannels);
    ASSERT_TRUE(recorder.IsReading());
    const qint64 beforeNs = Clock::steadyNs();
    for (const Piece& piece : c.Written)
        ASSERT_TRUE(write(piece));
    const qint64 writtenNs = Clock::steadyNs();
    ASSERT_TRUE(recorder.ReadUntil(writtenNs, 5000));
    const std::vector<PipeSinkRecorder::Span> sounds =
        recorder.SoundsBetween(0, std::numeric_limits<qint64>::max());
    ASSERT_EQ(sounds.size(), c.SoundFrames.size());
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(sounds[i].EndNs - sounds[i].StartNs, c.SoundFrames[i] * 1'000'000'000 / kRate)
            << "sound " << i;
        // Dated against when it was read: by then it had been written.
        EXPECT_LE(sounds[i].StartNs, Clock::steadyNs()) << "sound " << i;
        EXPECT_GE(sounds[i].EndNs, beforeNs - 200 * kMs) << "sound " << i;
    }
}

using Sample = PipeSinkRecorder::Sample;

INSTANTIATE_TEST_SUITE_P(
    Cases, PipeSinkRecorderReads,
    testing::Values(
        PipeCase{"AToneInSilence", Sample::S16, {{480, false}, {7200, true}, {960, false}}, {7200}},
        PipeCase{"AToneInFloatSamples",
                 Sample::Float32,
                 {{480, false}, {7200, true}, {960, false}},
                 {7200}},
        // Two milliseconds rendered silent within a tone: two sounds, the first one short.
        PipeCase{"SilenceWithinATone",
                 Sample::S16,
                 {{480, false}, {1920, true}, {96, false}, {5184, true}, {960, false}},
                 {1920, 5184}},
        // A tone broken by 47 ms of silence: two sounds, the hole between them.
        PipeCase{"AHoleWithinATone",
                 Sample::S16,
                 {{480, false}, {6072, true}, {2256, false}, {1128, true}, {960, false}},
                 {6072, 1128}},
        // A tone cut at a frame that no pipe read lines up with.
        PipeCase{"AnOddLengthTone", Sample::S16, {{7, false}, {7199, true}, {13, false}}, {7199}}),
    [](const testing::TestParamInfo<PipeCase>& info) { return std::string(info.param.Name); });

} // namespace PipeSinkRecorderTest
