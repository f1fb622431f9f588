// Where a stream's frames went in its output, as the output mixes, plays and mixes again.
#include "cStreamTimeline.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamTimeline, MapsStreamFramesToTheOutputFramesTheyWereMixedAt) {
    cStreamTimeline timeline;
    timeline.Add(100, 0, 30);
    timeline.Add(130, 30, 20); // one read after another: the same run
    EXPECT_EQ(timeline.OutputFrameOf(0), 100);
    EXPECT_EQ(timeline.OutputFrameOf(49), 149);
    EXPECT_EQ(timeline.OutputFrameOf(50), 150); // just past the last: where an end falls
    EXPECT_EQ(timeline.OutputFrameOf(51), -1);
    EXPECT_EQ(timeline.PlayedBefore(99), -1);
    EXPECT_EQ(timeline.PlayedBefore(100), 0);
    EXPECT_EQ(timeline.PlayedBefore(120), 20);
    EXPECT_EQ(timeline.PlayedBefore(1000), 50);
}

// A stream that ran short of audio gave silence and fell behind: its next frame plays where
// the output took it up again, not where it ran short.
TEST(StreamTimeline, AStreamThatFellBehindGoesOnWhereTheOutputTookItUpAgain) {
    cStreamTimeline timeline;
    timeline.Add(100, 0, 50);
    timeline.Add(150, 50, 0); // nothing to give
    timeline.Add(180, 50, 30);
    EXPECT_EQ(timeline.OutputFrameOf(50), 180);
    EXPECT_EQ(timeline.PlayedBefore(160), 50);
    EXPECT_EQ(timeline.PlayedBefore(190), 60);
    EXPECT_EQ(timeline.CutAt(160), 50); // mixed again from the gap: from the next frame on
    EXPECT_EQ(timeline.OutputFrameOf(50), 150);
}

// A stream that had nothing to give when it started still started there: its end (of a play
// with no audio) falls where it started, however long the output runs on.
TEST(StreamTimeline, AStartWithNothingToGiveStaysWhereItWas) {
    cStreamTimeline timeline;
    timeline.Add(100, 0, 0);
    timeline.Add(120, 0, 0);
    EXPECT_EQ(timeline.OutputFrameOf(0), 100);
    timeline.Add(130, 0, 10); // its audio came late: it starts where it begins to give
    EXPECT_EQ(timeline.OutputFrameOf(0), 130);
}

struct CutCase {
    const char* Name;
    qint64 At;
    qint64 Resume;          // the stream frame mixed again from there; -1 none
    qint64 OutputOfFrame40; // where stream frame 40 plays after the cut
};

class StreamTimelineCut : public testing::TestWithParam<CutCase> {};

// Mixed from output frame 100: 50 frames, then after a gap 50 more from output frame 200.
TEST_P(StreamTimelineCut, MixingAgainFromAnOutputFrameForgetsWhatCameAfter) {
    const CutCase& c = GetParam();
    cStreamTimeline timeline;
    timeline.Add(100, 0, 50);
    timeline.Add(200, 50, 50);
    EXPECT_EQ(timeline.CutAt(c.At), c.Resume);
    EXPECT_EQ(timeline.OutputFrameOf(40), c.OutputOfFrame40);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, StreamTimelineCut,
    testing::Values(CutCase{"InsideTheFirstRun", 120, 20, -1}, CutCase{"InTheGap", 170, 50, 140},
                    CutCase{"InsideTheSecondRun", 230, 80, 140},
                    CutCase{"BeforeTheStart", 60, 0, -1}, CutCase{"AfterAll", 400, -1, 140}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.Name); });

TEST(StreamTimeline, ForgettingWhatHasPlayedKeepsTheLastRun) {
    cStreamTimeline timeline;
    timeline.Add(100, 0, 50);
    timeline.Add(200, 50, 50);
    timeline.DropBefore(500);
    EXPECT_EQ(timeline.OutputFrameOf(40), -1);
    EXPECT_EQ(timeline.OutputFrameOf(100), 250);
    EXPECT_EQ(timeline.PlayedBefore(500), 100);
}

} // namespace
