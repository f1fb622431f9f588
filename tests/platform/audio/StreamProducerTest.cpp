// A player's producer fills its stream's ring as the output takes from it: every frame of a list
// comes out as the decoder and the stretcher give it, and the item events fall at its frames,
// through the ring's wrap and rounds cut short by a full ring.
#include "AudioTestFiles.h"
#include "PlayerCodes.h"
#include "TestEnvironment.h"
#include "cStreamProducer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The rate both the producer and each reference stretcher output at, so an item already at this
// rate goes through with a ratio of 1.0.
constexpr int kOutputRate = 48000;
// One session is given to the stream's Reset and to the producer's Load alike.
constexpr quint64 kListSession = 5;
// Less than a chunk, and no divisor of one: the rounds meet a ring with room for part of one.
constexpr qint64 kOutputStep = 1000;

// One file of a list: its length in seconds, its sample rate, its channel count, and the ratio its
// stretcher is set up with.
struct ItemFile {
    double Seconds;
    int Rate;
    int Channels;
    double Ratio;
};

// Name becomes the test's suffix through the name generator at the instantiation.
struct ListCase {
    const char* Name;
    std::vector<ItemFile> Items;
};

// The output of one item as its decoder and a stretcher of its own give it, chunk by chunk.
std::vector<float> expectedOutput(const QString& file, double ratio) {
    cAudioDecoder decoder;
    EXPECT_TRUE(decoder.Open(file));
    const AudioFileInfo info = decoder.Info();
    cTimeStretcher stretcher;
    stretcher.Setup(info.SampleRate, info.Channels, kOutputRate, ratio, info.Frames);
    // One chunk of interleaved samples: chunk frames times the file's channels.
    std::vector<float> input(size_t(cItemReader::kChunkFrames * info.Channels));
    std::vector<float> out;
    // Read gives the frames it read, so the loop ends at zero, and a short last chunk is passed on
    // at its own length.
    while (const qint64 frames = decoder.Read(input.data(), cItemReader::kChunkFrames))
        stretcher.Process(input.data(), frames, out);
    // Finish adds what the stretcher still holds, so the reference has the item's tail too.
    stretcher.Finish(out);
    return out;
}

class StreamProducerTest : public testing::TestWithParam<ListCase> {};

TEST_P(StreamProducerTest, EveryFrameComesOutAsDecodedWithItsEventsAtItsFrames) {
    QVector<PlannedItem> plan;
    std::vector<float> expected;
    std::vector<qint64> itemStarts;
    for (const ItemFile& item : GetParam().Items) {
        // Indexes count from 1 and serve as the file's name, the item's number and its text.
        const int index = int(plan.size()) + 1;
        const QString file = AudioTestFiles::WriteWav(
            TestEnvironment::dataRoot() + QStringLiteral("/item%1.wav").arg(index), item.Seconds,
            item.Rate, item.Channels, [](qint64 frame, int channel) {
                // A fixed pattern in (-1, 1) whose channels differ by an offset of 500, so swapped
                // channels show: frame 0 gives -1000/1001 on channel 0 and -500/1001 on channel 1.
                return float((frame * 7 + channel * 500) % 2001 - 1000) / 1001.0f;
            });
        ASSERT_FALSE(file.isEmpty());
        plan.push_back({index, QString::number(index), file, item.Ratio});
        // The reference holds two samples a frame, so half its size is the output frame where this
        // item starts.
        itemStarts.push_back(qint64(expected.size() / 2));
        const std::vector<float> output = expectedOutput(file, item.Ratio);
        expected.insert(expected.end(), output.cbegin(), output.cend());
    }
    const qint64 total = qint64(expected.size() / 2);

    std::vector<StreamEvent> events;
    auto stream = std::make_shared<cPlayerStream>(
        1, kOutputRate, [&](const StreamEvent& event) { events.push_back(event); });
    stream->Reset(kListSession);
    cStreamProducer producer(stream, kOutputRate);
    producer.Load(kListSession, plan);
    stream->RequestStart();
    ASSERT_TRUE(stream->Start(0));

    std::vector<float> heard;
    std::vector<float> step(size_t(2 * kOutputStep));
    // The bound of total plus one step makes a list that never ends fail the check below rather
    // than loop forever.
    for (qint64 outputFrame = 0; stream->IsPlaying() && outputFrame <= total + kOutputStep;) {
        // The ring is filled as far as the producer goes before each take.
        while (producer.ProduceChunk()) {
        }
        const qint64 taken =
            stream->Consume(outputFrame, kOutputStep, step.data(), cPlayerStream::MixInto::Replace);
        // Only the frames taken are kept, since the last take can come back short.
        heard.insert(heard.end(), step.cbegin(), step.cbegin() + taken * 2);
        outputFrame += taken;
        stream->Hear(outputFrame, {0, 0, kOutputRate});
    }
    ASSERT_FALSE(stream->IsPlaying()) << "the list did not end";
    ASSERT_EQ(heard.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(heard[i], expected[i]) << "sample " << i << " of frame " << i / 2;

    const auto frameOf = [](const StreamEvent& event) {
        // Position is in seconds, so rate times it, rounded, is an output frame: 1.3 s gives
        // 62400.
        return std::llround(event.Position * kOutputRate);
    };
    std::vector<qint64> started, finished;
    for (const StreamEvent& event : events) {
        if (event.Code == PlayerCodes::kEventListItemStarted)
            started.push_back(frameOf(event));
        if (event.Code == PlayerCodes::kEventListItemFinished)
            finished.push_back(frameOf(event));
    }
    EXPECT_EQ(started, itemStarts);
    // Each item finishes where the next starts, and the last at the list's total.
    std::vector<qint64> ends(itemStarts.cbegin() + 1, itemStarts.cend());
    ends.push_back(total);
    EXPECT_EQ(finished, ends);
    ASSERT_FALSE(events.empty());
    // The list ends with an empty event at its last frame.
    EXPECT_EQ(events.back().Code, PlayerCodes::kEventEmpty);
    EXPECT_EQ(frameOf(events.back()), total);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, StreamProducerTest,
    testing::Values(ListCase{"StereoAtTheOutputRateAroundTheRing", {{2.7, kOutputRate, 2, 1.0}}},
                    ListCase{"MonoAtTheOutputRate", {{2.3, kOutputRate, 1, 1.0}}},
                    ListCase{"TwoItemsTheSecondInsideAChunk",
                             {{1.3, kOutputRate, 2, 1.0}, {1.5, kOutputRate, 2, 1.0}}},
                    ListCase{"StretchedFromAnotherRateThenStraight",
                             {{1.1, 44100, 2, 0.95}, {1.2, kOutputRate, 2, 1.0}}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.Name); });

} // namespace
