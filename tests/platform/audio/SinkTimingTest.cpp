// Where a change of the mix is written from the output's own clock: at the first frame that
// plays once the margin is up, at that frame's byte in the stream, and never past what was mixed.
#include "SinkTiming.h"

#include <gtest/gtest.h>

namespace SinkTimingTest {

constexpr int kRate = 48000;
constexpr int kFrameBytes = 8;
constexpr qint64 kMs = 1'000'000;
constexpr qint64 kMixed = 10000;
constexpr qint64 kFrameZeroIndex = 8000; // output frame 0 went out after 1000 frames of other mix

struct ClockCase {
    const char* Name;
    OutputClock Clock;
    qint64 NowNs;
    qint64 MarginUs;
    qint64 Frame;     // the first frame written anew
    qint64 PlaysInUs; // how long from now until it plays
};

class RewriteFromClock : public testing::TestWithParam<ClockCase> {};

TEST_P(RewriteFromClock, StartsAtTheFirstFrameThatPlaysOnceTheMarginIsUp) {
    const ClockCase& c = GetParam();
    const auto rewrite = SinkTiming::RewriteFromClock(c.Clock, kFrameZeroIndex, kMixed, c.NowNs,
                                                      c.MarginUs, kFrameBytes);
    EXPECT_EQ(rewrite.Index, kFrameZeroIndex + c.Frame * kFrameBytes);
    EXPECT_EQ(rewrite.Frames, kMixed - c.Frame);
    EXPECT_EQ(rewrite.PlaysInUs, c.PlaysInUs);
    // Never where the write might come too late, unless nothing that late was mixed.
    if (rewrite.Frames > 0) {
        EXPECT_GE(c.Clock.NsOf(c.Frame), c.NowNs + c.MarginUs * 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteFromClock,
    testing::Values(
        // 12 ms after the clock's frame 1000 is frame 1576 exactly.
        ClockCase{"OnAFrame", {1000, 1000 * kMs, kRate}, 1010 * kMs, 2000, 1576, 2000},
        // Between two frames: the later one, which begins after the margin.
        ClockCase{
            "BetweenFrames", {1000, 1000 * kMs, kRate}, 1010 * kMs + 10'000, 2000, 1577, 2010},
        // The clock was set from a frame that plays later than now.
        ClockCase{
            "ClockAheadOfNow", {5000, 1005 * kMs + 10'000, kRate}, 1000 * kMs, 2000, 4856, 2010},
        // The margin reaches past all that was mixed: nothing is written again.
        ClockCase{"PastTheMix", {9900, 1000 * kMs, kRate}, 1000 * kMs, 5000, kMixed, 2083}),
    [](const testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.Name); });

} // namespace SinkTimingTest
