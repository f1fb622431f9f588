// The stream between a player's producer and its output, driven by hand as an output would.
#include "PlayerCodes.h"
#include "cPlayerStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRate = 1000;
constexpr quint64 kSession = 7;
const OutputClock kClock{0, 5'000'000'000, kRate}; // output frame 0 plays at 5 s

struct Heard {
    int Code;
    qint64 FramesAtEvent;
    qint64 ConsumedWhenHeard;
    qint64 PlayedAtNs;
};

// A stream of frames frames whose left sample is the frame's number / 1000, with the events
// given, that records what it raises.
class StreamUnderTest {
public:
    explicit StreamUnderTest(qint64 frames, const std::vector<std::pair<qint64, int>>& events = {},
                             qint64 lengthFrames = 0)
        : stream(1, kRate, [this](const StreamEvent& event) {
              heard.push_back({event.Code, qint64(event.Position * kRate + 0.5),
                               stream.ConsumedFrames(), event.PlayedAtNs});
          }) {
        stream.Reset(kSession, lengthFrames);
        WriteMore(0, frames);
        for (const auto& [frame, code] : events) {
            StreamEvent event;
            event.Code = code;
            stream.AddEvent(kSession, frame, event);
        }
        stream.SetProducerDone(kSession);
        stream.RequestStart();
    }
    // The frame numbers that a read of frames from outputFrame mixes: added to silence, or
    // written over a buffer that holds something else.
    std::vector<qint64> Mix(qint64 outputFrame, qint64 frames,
                            cPlayerStream::MixInto into = cPlayerStream::MixInto::Add) {
        const float held = into == cPlayerStream::MixInto::Add ? 0.0f : 900.0f;
        std::vector<float> mix(size_t(2 * frames), held);
        stream.Consume(outputFrame, frames, mix.data(), into);
        std::vector<qint64> numbers;
        for (qint64 i = 0; i < frames; ++i)
            numbers.push_back(qint64(mix[size_t(2 * i)] * 1000.0f + 0.5f));
        return numbers;
    }
    // Frames from..to-1 more, numbered as those before them.
    void WriteMore(qint64 from, qint64 to) {
        std::vector<float> audio;
        for (qint64 frame = from; frame < to; ++frame)
            audio.insert(audio.end(), {float(frame) / 1000.0f, 0.0f});
        stream.Write(kSession, audio.data(), to - from);
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Heard& h : heard)
            codes.push_back(h.Code);
        return codes;
    }

    std::vector<Heard> heard;
    cPlayerStream stream;
};

// Whoever hears an event reads the position at once (the player does, on the main thread):
// it must already count every frame that led to the event, also the last ones before "empty".
TEST(PlayerStream, EventsGoOutAfterThePositionCountsTheFramesBeforeThem) {
    StreamUnderTest s(500,
                      {{320, PlayerCodes::kEventExtroReached}, {500, PlayerCodes::kEventEmpty}});
    s.stream.Start(0);
    // Reads of an output that takes more than is left, in uneven pieces, each played at once.
    for (int read = 0; read < 4; ++read) {
        s.Mix(read * 256, 256);
        s.stream.Hear((read + 1) * 256, kClock);
    }
    ASSERT_FALSE(s.heard.empty());
    EXPECT_EQ(s.heard.back().Code, PlayerCodes::kEventEmpty);
    for (const Heard& h : s.heard) {
        if (h.Code == PlayerCodes::kEventTimeReport)
            continue;
        SCOPED_TRACE(h.Code);
        EXPECT_EQ(h.ConsumedWhenHeard, h.FramesAtEvent);
    }
    EXPECT_EQ(s.heard.back().ConsumedWhenHeard, 500);
}

// A check of the time left runs on the time reports: one falls as each tenth of a second of
// the play's length remains, just inside that tenth; with the length unknown, each tenth from
// the start.
TEST(PlayerStream, TimeReportsFallAsEachTenthOfTheLengthRemains) {
    const struct {
        qint64 Length;
        qint64 FirstReportAt;
    } cases[] = {{1550, 51}, {2000, 1}, {0, 1}};
    constexpr qint64 kStep = kRate / 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Length);
        StreamUnderTest s(1999, {{1999, PlayerCodes::kEventEmpty}}, c.Length);
        s.stream.Start(0);
        for (qint64 frame = 0; frame < 2000; ++frame) {
            s.Mix(frame, 1);
            s.stream.Hear(frame + 1, kClock);
        }
        std::vector<qint64> reportedAt;
        for (const Heard& h : s.heard) {
            if (h.Code == PlayerCodes::kEventTimeReport)
                reportedAt.push_back(h.FramesAtEvent);
        }
        std::vector<qint64> expected;
        for (qint64 at = c.FirstReportAt; at < 2000; at += kStep)
            expected.push_back(at);
        EXPECT_EQ(reportedAt, expected);
    }
}

// An output that mixes ahead: nothing falls due while the frames only wait in its queue; each
// event falls due, stamped with the time its frame plays, once the output plays that frame.
TEST(PlayerStream, EventsFallDueWhenTheirFramesPlayNotWhenTheyAreMixed) {
    StreamUnderTest s(500, {{0, PlayerCodes::kEventListItemStarted},
                            {320, PlayerCodes::kEventExtroReached},
                            {500, PlayerCodes::kEventEmpty}});
    s.stream.Start(1000);
    s.Mix(1000, 600); // all of it, and silence after
    EXPECT_TRUE(s.heard.empty());
    EXPECT_EQ(s.stream.NextDueOutputFrame(), 1000);

    s.stream.Hear(999, kClock);
    EXPECT_TRUE(s.heard.empty());
    EXPECT_EQ(s.stream.StartedAtDeviceNs(), 0);
    s.stream.Hear(1319, kClock);
    EXPECT_EQ(s.Codes(), (std::vector<int>{PlayerCodes::kEventListItemStarted,
                                           PlayerCodes::kEventTimeReport}));
    EXPECT_EQ(s.heard.front().PlayedAtNs, kClock.NsOf(1000));
    EXPECT_EQ(s.stream.StartedAtDeviceNs(), kClock.NsOf(1000));
    EXPECT_EQ(s.stream.ConsumedFrames(), 319);
    EXPECT_EQ(s.stream.NextDueOutputFrame(), 1320);

    s.stream.Hear(1500, kClock);
    EXPECT_EQ(s.Codes().back(), PlayerCodes::kEventEmpty);
    EXPECT_EQ(s.heard.back().PlayedAtNs, kClock.NsOf(1500));
    EXPECT_FALSE(s.stream.IsPlaying());
}

// The output mixes again from a frame that has not played: the stream gives from there what it
// gave before, and the start of a play that was mixed behind moves up to it.
TEST(PlayerStream, MixingAgainFromAnEarlierFrameTakesTheStreamBackToIt) {
    StreamUnderTest s(500);
    s.stream.Start(100);
    s.Mix(100, 300);
    s.stream.Hear(150, kClock);
    s.stream.RewindTo(180);
    EXPECT_EQ(s.Mix(180, 3), (std::vector<qint64>{80, 81, 82}));
    EXPECT_EQ(s.Mix(183, 2), (std::vector<qint64>{83, 84}));

    StreamUnderTest late(500);
    late.stream.Start(400);
    late.Mix(400, 100);
    late.stream.RewindTo(350);
    EXPECT_EQ(late.stream.StartedAtOutputFrame(), 350);
    EXPECT_EQ(late.Mix(350, 2), (std::vector<qint64>{0, 1}));
}

// A pause goes back to the frame that was to play when it took effect, and the play resumes
// there, however far the output had mixed it ahead.
TEST(PlayerStream, APausedStreamResumesAtTheFrameItWasToPlayWhenThePauseTookEffect) {
    StreamUnderTest s(500);
    s.stream.Start(0);
    s.Mix(0, 300);
    s.stream.Hear(100, kClock);
    s.stream.Pause();
    s.stream.RewindTo(120);
    s.stream.Hear(400, kClock);
    EXPECT_EQ(s.stream.ConsumedFrames(), 120);
    s.stream.RequestStart();
    ASSERT_TRUE(s.stream.Start(1000));
    EXPECT_EQ(s.Mix(1000, 2), (std::vector<qint64>{120, 121}));
    s.stream.Hear(1002, kClock);
    EXPECT_EQ(s.stream.ConsumedFrames(), 122);
}

// A fade asked for while frames wait in the queue starts from what has played, and the stream
// ends (as empty) when its last faded frame plays.
TEST(PlayerStream, AFadeEndsTheStreamWhenItsLastFramePlays) {
    StreamUnderTest s(500);
    s.stream.Start(0);
    s.Mix(0, 300);
    s.stream.Hear(100, kClock);
    s.stream.SetFade(50, 100); // from frame 100 on: what has played cannot fade
    s.stream.RewindTo(110);
    const std::vector<qint64> faded = s.Mix(110, 200);
    EXPECT_EQ(faded[0], qint64(110 * 0.9f + 0.5f));
    EXPECT_EQ(faded[89], qint64(199 * 0.01f + 0.5f)); // the last frame of the fade
    EXPECT_EQ(faded[90], 0);                          // nothing after it
    s.stream.Hear(199, kClock);
    EXPECT_TRUE(s.stream.IsPlaying());
    s.stream.Hear(200, kClock);
    EXPECT_EQ(s.Codes().back(), PlayerCodes::kEventEmpty);
    EXPECT_EQ(s.stream.ConsumedFrames(), 200);
}

// The ring holds two seconds: a read that runs across its end gives every frame once, in order,
// with the gain, and a fade that begins inside the read takes over at its frame.
TEST(PlayerStream, AReadAcrossTheEndOfTheRingGivesEachFrameWithTheGainAndTheFade) {
    for (const auto into : {cPlayerStream::MixInto::Add, cPlayerStream::MixInto::Replace}) {
        SCOPED_TRACE(into == cPlayerStream::MixInto::Add ? "added" : "written over");
        StreamUnderTest s(1500);
        s.stream.Start(0);
        s.Mix(0, 1500);
        s.stream.Hear(1400, kClock);
        s.WriteMore(1500, 2500);
        s.stream.SetGain(0.5f);
        s.stream.SetFade(2100, 200);
        const std::vector<qint64> mixed = s.Mix(1500, 1000, into);
        // Written over, the buffer keeps what it held past the fade's end: the mixer clears it.
        const qint64 end = into == cPlayerStream::MixInto::Add ? 2500 : 2300;
        for (qint64 frame = 1500; frame < end; ++frame) {
            SCOPED_TRACE(frame);
            const double fade =
                frame < 2100 ? 1.0 : std::max(0.0, 1.0 - double(frame - 2100) / 200);
            ASSERT_NEAR(double(mixed[size_t(frame - 1500)]), 0.5 * fade * double(frame), 1.0);
        }
    }
}

// The warm-up after start-up readies the ring's pages only while nothing plays: what a play
// wrote stays as it was.
TEST(PlayerStream, ReadyingTheRingLeavesWhatAPlayWroteAsItWas) {
    StreamUnderTest s(400);
    s.stream.PrepareRing();
    ASSERT_TRUE(s.stream.Start(0));
    // Written over, at full gain, as the first stream of a mix is.
    const std::vector<qint64> mixed = s.Mix(0, 400, cPlayerStream::MixInto::Replace);
    for (qint64 frame = 0; frame < 400; ++frame)
        ASSERT_EQ(mixed[size_t(frame)], frame);
}

} // namespace
