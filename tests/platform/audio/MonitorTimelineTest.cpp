// When the frames recorded at a sink's monitor played: by where the sink says its renderings
// end, not by when they reached the recording, and without what a rewind of the sink replaced.
#include "MonitorTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace MonitorTimelineTest {

constexpr int kRate = 48000;
constexpr qint64 kMs = 1'000'000;
constexpr qint64 kBlockNs = 25 * kMs;
constexpr qint64 kFramesPerMs = kRate / 1000;
// A server that answers at once measures this long after the rendering reached the recording.
constexpr qint64 kAnswerNs = kMs / 10;

// A sink as its monitor's recording sees it: the sink renders a block from a moment on and
// hands over at once what lies past its last rendering; a rendering made after a rewind starts
// before the last one ended, and the recording keeps what it already had.
class RecordedSink {
public:
    explicit RecordedSink(qint64 startNs) : m_endNs(startNs) {}

    // Renders from atNs (the end of the last rendering, earlier after a rewind, later after a
    // pause) for lengthNs; its frames reach the recording lateNs after it is made. The first
    // answer about it may be stamped stampedLateNs late. Returns its first recorded frame.
    qint64 Render(qint64 atNs, qint64 lengthNs = kBlockNs, qint64 lateNs = 0,
                  qint64 stampedLateNs = 0) {
        const qint64 endNs = atNs + lengthNs;
        const qint64 first = m_frames;
        m_frames += (endNs - std::max(m_endNs, atNs)) * kFramesPerMs / kMs;
        Timeline.Arrived(first, atNs + lateNs);
        const qint64 answeredNs = atNs + lateNs + kAnswerNs;
        if (stampedLateNs > 0)
            Timeline.Add(m_frames, endNs + stampedLateNs, answeredNs + stampedLateNs,
                         kAnswerNs + stampedLateNs);
        Timeline.Add(m_frames, endNs, answeredNs, kAnswerNs);
        m_endNs = endNs;
        return first;
    }
    // The next rendering on time.
    qint64 RenderNext(qint64 lateNs = 0) { return Render(m_endNs, kBlockNs, lateNs); }
    // Renders on time until the end reaches untilNs.
    void RenderUntil(qint64 untilNs) {
        while (m_endNs < untilNs)
            RenderNext();
    }
    qint64 EndNs() const { return m_endNs; }
    qint64 Frames() const { return m_frames; }

    MonitorTimeline Timeline{kRate};

private:
    qint64 m_endNs;
    qint64 m_frames = 0;
};

TEST(MonitorTimeline, NothingIsKnownBeforeTheFirstAnswer) {
    const MonitorTimeline timeline(kRate);
    EXPECT_EQ(timeline.NsOf(0), -1);
    EXPECT_TRUE(timeline.SpansOf(0, 100).empty());
    EXPECT_EQ(timeline.KnownUntilNs(), 0);
}

// A busy server hands renderings over late, several at once: they still play where the sink
// rendered them, one after the other.
TEST(MonitorTimeline, FramesPlayWhereTheSinkRenderedThemHoweverLateTheyArrive) {
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    const qint64 late = sink.RenderNext(20 * kMs);
    const qint64 burst = sink.RenderNext(0);
    sink.RenderNext();

    EXPECT_EQ(sink.Timeline.NsOf(0), 1000 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(late), 1100 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(late + 10 * kFramesPerMs), 1110 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(burst), 1125 * kMs);
    const auto spans = sink.Timeline.SpansOf(late, burst + kFramesPerMs);
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().StartNs, 1100 * kMs);
    EXPECT_EQ(spans.back().EndNs, 1126 * kMs);
    EXPECT_TRUE(sink.Timeline.Replaced().empty());
}

// A dump: the sink rewinds 3 ms into a block it had already handed over and renders anew. What
// the recording holds of the rest of that block never played, however the renderings arrived.
TEST(MonitorTimeline, WhatARewindReplacedIsLeftOutFromWhereTheSinkRenderedAnew) {
    struct Case {
        const char* Name;
        qint64 OldLateNs; // the block the rewind went into reached the recording this late
    };
    for (const Case& c :
         {Case{"handed over on time", 0}, Case{"handed over with the new rendering", 3 * kMs}}) {
        SCOPED_TRACE(c.Name);
        RecordedSink sink(1000 * kMs);
        sink.RenderUntil(1100 * kMs);
        const qint64 loud = sink.RenderNext(c.OldLateNs);
        const qint64 quiet = sink.Render(1103 * kMs, kBlockNs, c.OldLateNs == 0 ? 0 : kMs / 2);
        sink.RenderUntil(1200 * kMs);

        ASSERT_EQ(sink.Timeline.Replaced().size(), 1u);
        EXPECT_EQ(sink.Timeline.Replaced().front().StartNs, 1103 * kMs);
        EXPECT_EQ(sink.Timeline.Replaced().front().EndNs, 1125 * kMs);
        const auto spans = sink.Timeline.SpansOf(loud, quiet);
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans.front().StartNs, 1100 * kMs);
        EXPECT_EQ(spans.front().EndNs, 1103 * kMs);
        // What the new rendering handed over plays on from the end of the block it replaced.
        EXPECT_EQ(sink.Timeline.NsOf(quiet), 1125 * kMs);
        EXPECT_EQ(sink.Timeline.NsOf(sink.Frames()), sink.EndNs());
    }
}

// A rendering may be short when a stream hands the sink less; made once the last one has
// played, it replaces nothing.
TEST(MonitorTimeline, ARenderingMadeOnTimeReplacesNothing) {
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    const qint64 shortOne = sink.Render(1100 * kMs, 17 * kMs, kMs);
    sink.RenderUntil(1200 * kMs);

    EXPECT_TRUE(sink.Timeline.Replaced().empty());
    EXPECT_EQ(sink.Timeline.NsOf(shortOne), 1100 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(shortOne + 17 * kFramesPerMs), 1117 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(sink.Frames()), sink.EndNs());
}

// A sink late to render has nothing rendered ahead when it is asked: it has not stopped, and
// what it renders next follows on.
TEST(MonitorTimeline, ASinkLateToRenderHasNotStopped) {
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    sink.Timeline.Add(sink.Frames(), 1104 * kMs, 1104 * kMs, kAnswerNs);
    const qint64 next = sink.RenderNext(4 * kMs);
    sink.RenderUntil(1200 * kMs);

    EXPECT_TRUE(sink.Timeline.Replaced().empty());
    EXPECT_EQ(sink.Timeline.NsOf(next), 1100 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(sink.Frames()), sink.EndNs());
}

struct StopCase {
    const char* Name;
    qint64 StoppedAtMs; // the answer that says so; 0: none came
    qint64 LateMs;      // of the last rendering before, reaching the recording after the resume
    qint64 ResumedAtMs;
    std::vector<std::pair<qint64, qint64>> UnknownMs; // what the recording holds, never heard
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.Name;
}

class MonitorTimelineStop : public testing::TestWithParam<StopCase> {};

// A sink that suspends drops what it had rendered ahead, which the recording holds: where the
// server says it stopped, what played ends there; where it does not, what of its last rendering
// played is not known. Frames of that rendering that reach the recording only with the first
// rendering after the resume are not taken to have played just before it; that rendering plays
// where it says.
TEST_P(MonitorTimelineStop, WhatTheSinkHadRenderedAheadWhenItStoppedIsNotHeard) {
    const StopCase& c = GetParam();
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    qint64 late = sink.Frames();
    if (c.StoppedAtMs > 0) {
        // Nothing rendered ahead any more, then or in the answers after; the last few frames
        // came with it.
        late += kFramesPerMs;
        sink.Timeline.Add(late, c.StoppedAtMs * kMs, c.StoppedAtMs * kMs, kAnswerNs);
        sink.Timeline.Add(late, (c.StoppedAtMs + 2) * kMs, (c.StoppedAtMs + 2) * kMs, kAnswerNs);
        // Resumed, before the first rendering after it reached the recording.
        sink.Timeline.Add(late, (c.ResumedAtMs + 25) * kMs, c.ResumedAtMs * kMs, kAnswerNs);
    }
    const qint64 resumed = late + c.LateMs * kFramesPerMs;
    sink.Timeline.Arrived(late, (c.ResumedAtMs + 25) * kMs);
    sink.Timeline.Add(resumed + 25 * kFramesPerMs, (c.ResumedAtMs + 25) * kMs,
                      c.ResumedAtMs * kMs + kAnswerNs, kAnswerNs);

    std::vector<std::pair<qint64, qint64>> unknown;
    for (const MonitorTimeline::Span& span : sink.Timeline.Replaced())
        unknown.emplace_back(span.StartNs / kMs, span.EndNs / kMs);
    EXPECT_EQ(unknown, c.UnknownMs);
    EXPECT_EQ(sink.Timeline.NsOf(resumed), c.ResumedAtMs * kMs);
    // Of the last block before the stop, what played up to where the server says it stopped.
    const qint64 lastBlock = sink.Frames() - 25 * kFramesPerMs;
    const auto heard = sink.Timeline.SpansOf(lastBlock, lastBlock + 25 * kFramesPerMs);
    ASSERT_EQ(heard.size(), c.StoppedAtMs > 0 ? 1u : 0u);
    if (c.StoppedAtMs > 0) {
        EXPECT_EQ(heard.front().EndNs, c.StoppedAtMs * kMs);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorTimelineStop,
    testing::Values(StopCase{"TheServerSaysWhereItStopped", 1080, 0, 2000, {{1080, 1100}}},
                    StopCase{"NoAnswerWhileItWasStopped", 0, 0, 2000, {{1075, 1100}}},
                    StopCase{"StoppedOnlyAMoment", 0, 0, 1103, {{1075, 1100}}},
                    StopCase{"FramesFromBeforeCameLate", 0, 7, 2000, {{1075, 1100}, {1993, 2000}}}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.Name); });

// The server measures, then stamps its answer: held up in between, it says the rendering ends
// later than it does. The earliest answer about a rendering holds.
TEST(MonitorTimeline, AnAnswerStampedLateDoesNotMoveTheRendering) {
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    const qint64 stamped = sink.Render(1100 * kMs, kBlockNs, 0, 3 * kMs);
    sink.RenderUntil(1200 * kMs);

    EXPECT_EQ(sink.Timeline.NsOf(stamped), 1100 * kMs);
    EXPECT_EQ(sink.Timeline.NsOf(stamped + 30 * kFramesPerMs), 1130 * kMs);
    EXPECT_TRUE(sink.Timeline.Replaced().empty());
}

// What played is known up to when the server last measured, but not past a rewind that it has
// not rendered anew yet: from where it went back to, the recording will not say what played.
TEST(MonitorTimeline, WhatPlayedIsKnownUpToTheLastAnswerBeforeARewind) {
    RecordedSink sink(1000 * kMs);
    sink.RenderUntil(1100 * kMs);
    const qint64 before = sink.Timeline.KnownUntilNs();
    EXPECT_EQ(before, 1075 * kMs + kAnswerNs);
    // Rewound to 1090 ms at 1088 ms: the end goes back, no new frames yet.
    sink.Timeline.Add(sink.Frames(), 1090 * kMs, 1088 * kMs, kAnswerNs);
    EXPECT_EQ(sink.Timeline.KnownUntilNs(), before);
    sink.Render(1090 * kMs);
    EXPECT_EQ(sink.Timeline.KnownUntilNs(), 1090 * kMs + kAnswerNs);
    ASSERT_EQ(sink.Timeline.Replaced().size(), 1u);
    EXPECT_EQ(sink.Timeline.Replaced().front().StartNs, 1090 * kMs);
}

} // namespace MonitorTimelineTest
