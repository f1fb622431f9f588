// An output that mixes ahead of what plays and mixes again from the next frame to play when
// the mix changes: starts, stops and pauses take effect there, not behind what was queued.
#include "Clock.h"
#include "cStreamMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRate = 1000;
constexpr quint64 kSession = 1;

// A stream whose every sample is its player's number, all of it there.
std::shared_ptr<cPlayerStream> streamOf(int player, qint64 frames = 800) {
    auto stream = std::make_shared<cPlayerStream>(player, kRate, [](const StreamEvent&) {});
    stream->Reset(kSession);
    const std::vector<float> audio(size_t(2 * frames), float(player));
    stream->Write(kSession, audio.data(), frames);
    stream->SetProducerDone(kSession);
    return stream;
}

void start(cStreamMixer& mixer, const std::vector<std::shared_ptr<cPlayerStream>>& streams) {
    for (const auto& stream : streams)
        stream->RequestStart();
    mixer.AddStartBatch(streams);
}

// The sum of the players heard in each frame of a mix of frames frames, into a buffer that holds
// what the output wrote there before, as a sound server's buffers do.
std::vector<int> mix(cStreamMixer& mixer, qint64 frames, bool startBatches = false) {
    std::vector<float> out(size_t(2 * frames), 50.0f);
    mixer.Mix(out.data(), frames, startBatches);
    std::vector<int> sums;
    for (qint64 i = 0; i < frames; ++i)
        sums.push_back(int(out[size_t(2 * i)] + 0.5f));
    return sums;
}

class StreamRemixTest : public testing::Test {
protected:
    cStreamMixer mixer{[] {}};
    std::shared_ptr<cPlayerStream> one = streamOf(1);
    std::shared_ptr<cPlayerStream> two = streamOf(2);
    std::shared_ptr<cPlayerStream> four = streamOf(4);
};

// Players started together while another plays start on the same output frame, the first that
// is mixed again, and the other goes on where it was.
TEST_F(StreamRemixTest, AStartWhileAnotherPlaysBeginsWhereTheMixIsTakenUpAgain) {
    start(mixer, {one});
    mix(mixer, 300, true);
    start(mixer, {two, four});
    EXPECT_TRUE(mixer.NeedsRemix());
    EXPECT_EQ(mix(mixer, 10), std::vector<int>(10, 1)); // appending starts nothing
    mixer.RewindTo(120);
    EXPECT_EQ(mix(mixer, 10, true), std::vector<int>(10, 7));
    EXPECT_FALSE(mixer.NeedsRemix());
    EXPECT_EQ(two->StartedAtOutputFrame(), 120);
    EXPECT_EQ(four->StartedAtOutputFrame(), 120);
    mixer.Hear(130, {0, 0, kRate});
    EXPECT_EQ(one->ConsumedFrames(), 130);
    EXPECT_EQ(two->ConsumedFrames(), 10);
}

// A stop and a pause (a dump of a break, a pause key) take effect at the frame mixed again:
// from there on only what still plays is heard.
TEST_F(StreamRemixTest, AStopOrAPauseIsSilentFromTheFrameMixedAgain) {
    start(mixer, {one, two, four});
    mix(mixer, 300, true);
    one->Stop();
    two->Pause();
    mixer.MarkChanged();
    EXPECT_TRUE(mixer.NeedsRemix());
    mixer.RewindTo(100);
    EXPECT_EQ(mixer.OutputFrame(), 100);
    EXPECT_EQ(mix(mixer, 5), std::vector<int>(5, 4));
    mixer.Hear(105, {0, 0, kRate});
    EXPECT_EQ(two->ConsumedFrames(), 100);
}

// A start whose audio is not ready waits; it is not started by the reads that keep the queue
// full, only where the mix is taken up again.
TEST_F(StreamRemixTest, AStartWaitsForItsAudio) {
    auto unready = std::make_shared<cPlayerStream>(8, kRate, [](const StreamEvent&) {});
    unready->Reset(kSession);
    start(mixer, {unready});
    EXPECT_FALSE(mixer.NeedsRemix());
    EXPECT_TRUE(mixer.HasWork());
    mix(mixer, 10, true);
    EXPECT_FALSE(unready->IsPlaying());
    const std::vector<float> audio(2 * 200, 8.0f);
    unready->Write(kSession, audio.data(), 200);
    EXPECT_TRUE(mixer.NeedsRemix());
    mixer.RewindTo(5);
    EXPECT_EQ(mix(mixer, 3, true), std::vector<int>(3, 8));
}

// An output that takes 150 frames at once starts a stream only once it holds them and a request
// more (200): started with 120, its first write would play 30 frames of silence where the rest
// of the start was still to be produced. A stream that holds all it will have starts at once.
TEST_F(StreamRemixTest, AStartWaitsUntilItHoldsWhatItsOutputTakesAtOnce) {
    auto fresh = std::make_shared<cPlayerStream>(8, kRate, [](const StreamEvent&) {});
    fresh->SetStartFrames(200);
    fresh->Reset(kSession);
    const std::vector<float> audio(2 * 300, 8.0f);
    fresh->Write(kSession, audio.data(), 120);
    start(mixer, {fresh});
    EXPECT_EQ(mix(mixer, 150, true), std::vector<int>(150, 0));
    EXPECT_FALSE(fresh->IsPlaying());
    fresh->Write(kSession, audio.data(), 80);
    EXPECT_TRUE(mixer.NeedsRemix());
    EXPECT_EQ(mix(mixer, 150, true), std::vector<int>(150, 8));

    cStreamMixer other{[] {}};
    auto whole = streamOf(4, 60);
    whole->SetStartFrames(200);
    start(other, {whole});
    std::vector<int> heard(60, 4);
    heard.resize(150, 0);
    EXPECT_EQ(mix(other, 150, true), heard);
}

// An output at rest asks when its first start may go out, so that it sends nothing ahead of the
// start: at once when none waits (-1) or its audio is in (0); else once the start has waited its
// while, which the output's timer waits for.
TEST_F(StreamRemixTest, AStartIsDueOnceItsAudioIsInOrItHasWaitedItsWhile) {
    EXPECT_EQ(mixer.StartDueNs(), -1);
    auto fresh = std::make_shared<cPlayerStream>(8, kRate, [](const StreamEvent&) {});
    fresh->SetStartFrames(200);
    fresh->Reset(kSession);
    const std::vector<float> audio(2 * 200, 8.0f);
    fresh->Write(kSession, audio.data(), 120);
    const qint64 queuedAfterNs = Clock::steadyNs();
    start(mixer, {fresh});
    const qint64 dueNs = mixer.StartDueNs();
    EXPECT_GT(dueNs, queuedAfterNs);
    EXPECT_LE(dueNs, Clock::steadyNs() + 300'000'000);
    fresh->Write(kSession, audio.data(), 80);
    EXPECT_EQ(mixer.StartDueNs(), 0);
    mix(mixer, 10, true);
    EXPECT_EQ(mixer.StartDueNs(), -1) << "the start went out";
}

// The mix is written whole over what the output's buffer held: where no stream plays, or a
// stream has ended, it is silent, whichever stream ends first.
TEST_F(StreamRemixTest, TheMixLeavesNothingOfWhatTheBufferHeld) {
    struct Case {
        const char* Name;
        std::vector<int> Players; // started in this order; player 1 ends after 5 frames
        std::vector<int> Heard;
    };
    const std::vector<int> oneEndsFirst{3, 3, 3, 3, 3, 2, 2, 2, 2, 2};
    const Case cases[] = {{"nothing plays", {}, std::vector<int>(10, 0)},
                          {"the stream alone ends", {1}, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
                          {"the first of two ends", {1, 2}, oneEndsFirst},
                          {"the second of two ends", {2, 1}, oneEndsFirst}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        cStreamMixer fresh{[] {}};
        std::vector<std::shared_ptr<cPlayerStream>> streams;
        for (int player : c.Players)
            streams.push_back(streamOf(player, player == 1 ? 5 : 800));
        start(fresh, streams);
        EXPECT_EQ(mix(fresh, 10, true), c.Heard);
    }
}

} // namespace
