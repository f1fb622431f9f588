// When a sound device plays the mix's frames, as its server's timing says, and where a change of
// the mix is written from that clock: at the first frame that plays once the margin is up, at
// that frame's byte in the stream, and never past what was mixed.
#include "SinkTiming.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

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

struct TimingCase {
    const char* Name;
    SinkTiming::Snapshot Timing;
    bool Resuming;
    qint64 Frame; // the frame that played when the server measured
};

class ClockOfTiming : public testing::TestWithParam<TimingCase> {};

// 14800 frames written, of which the last 5000 are the mix's; the device has taken 10000.
TEST_P(ClockOfTiming, PutsTheFrameThatPlayedWhenTheServerMeasuredAtThatMoment) {
    const TimingCase& c = GetParam();
    constexpr qint64 kNowNs = 1000 * kMs;
    const OutputClock clock =
        SinkTiming::ClockOf(c.Timing, 5000, kNowNs, kFrameBytes, kRate, c.Resuming);
    EXPECT_EQ(clock.Frame, c.Frame);
    EXPECT_EQ(clock.Ns, kNowNs - c.Timing.AgeUs * 1000);
    EXPECT_EQ(SinkTiming::FrameZeroIndex(c.Timing, 5000, kFrameBytes), 9800 * kFrameBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockOfTiming,
    testing::Values(
        // 25 ms (1200 frames) taken but not yet played.
        TimingCase{"Fresh",
                   {10000 * kFrameBytes, 14800 * kFrameBytes, 25000, 25000, 100, true},
                   false,
                   5000 - 4800 - 1200},
        // Read long after the device had nearly played all it had taken: it has gone on since,
        // and the clock does not stop at what it had taken.
        TimingCase{"ReadLate",
                   {10000 * kFrameBytes, 14800 * kFrameBytes, 2000, 25000, 8000, true},
                   false,
                   5000 - 4800 - 96},
        // A device that has just resumed says it holds more than it was asked to.
        TimingCase{"ResumingDevice",
                   {10000 * kFrameBytes, 14800 * kFrameBytes, 80000, 25000, 100, true},
                   true,
                   5000 - 4800 - 1200},
        // A device that keeps its pace holds more than it was asked to (another client of the
        // server changed its latency): it does hold that much, 38 ms.
        TimingCase{"SettledDeviceHoldingMore",
                   {10000 * kFrameBytes, 14800 * kFrameBytes, 38000, 25000, 100, true},
                   false,
                   5000 - 4800 - 1824}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.Name); });

// A start mixed into a running stream whose device holds more than it was asked to hold, after
// another client of the server changed its latency: the clock from a settled device's timing puts
// it where it plays, at once, not as much later as the device holds more.
TEST(ClockOfTiming, AStartFromASettledDeviceHoldingMoreThanAskedPlaysOnceTheMarginIsUp) {
    constexpr qint64 kMeasuredNs = 1000 * kMs;
    constexpr qint64 kNowNs = 1100 * kMs;
    constexpr qint64 kMarginUs = 3000;
    // 150 ms written past 10000 frames taken, the device holding 38 ms of them; 25 ms asked for.
    const SinkTiming::Snapshot timing{
        10000 * kFrameBytes, 17200 * kFrameBytes, 38000, 25000, 0, true};
    constexpr qint64 kMixed = 7200;
    // When the server measured, 38 ms (1824 frames) before frame 0 of the 150 ms just mixed.
    constexpr qint64 kPlayingFrame = -1824;
    const OutputClock truth{kPlayingFrame, kMeasuredNs, kRate};
    const OutputClock clock =
        SinkTiming::ClockOf(timing, kMixed, kMeasuredNs, kFrameBytes, kRate, false);
    const auto rewrite =
        SinkTiming::RewriteFromClock(clock, SinkTiming::FrameZeroIndex(timing, kMixed, kFrameBytes),
                                     kMixed, kNowNs, kMarginUs, kFrameBytes);
    const qint64 first = kMixed - rewrite.Frames;
    EXPECT_GE(truth.NsOf(first), kNowNs + kMarginUs * 1000);
    EXPECT_LT(truth.NsOf(first), kNowNs + kMarginUs * 1000 + 1'000'000'000 / kRate);
}

struct UntakenCase {
    const char* Name;
    qint64 DeviceUs; // how long what the device has taken still plays
    qint64 AgeUs;    // how long ago the server measured
    qint64 MarginUs;
    qint64 Frame; // the first frame written anew, of the 4800 written past the 10000 taken
};

class RewriteUntaken : public testing::TestWithParam<UntakenCase> {};

// From a timing just given, a change is written from what the device will have taken by the time
// the write gets there, at its pace since the server measured: however much the device holds, no
// frame of it goes where a device that cannot take audio back has taken it already.
TEST_P(RewriteUntaken, BeginsWhereTheDeviceWillNotHaveTakenItYet) {
    const UntakenCase& c = GetParam();
    const SinkTiming::Snapshot timing{
        10000 * kFrameBytes, 14800 * kFrameBytes, c.DeviceUs, 25000, c.AgeUs, true};
    const auto rewrite = SinkTiming::RewriteUntaken(timing, c.MarginUs, kFrameBytes, kRate);
    EXPECT_EQ(rewrite.Index, (10000 + c.Frame) * kFrameBytes);
    EXPECT_EQ(rewrite.Frames, 4800 - c.Frame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteUntaken,
    testing::Values(
        // 3 ms at 48 kHz: 144 frames, whether the device holds little or more than the margin.
        UntakenCase{"HoldingLittle", 500, 0, 3000, 144},
        UntakenCase{"HoldingMoreThanTheMargin", 4000, 0, 3000, 144},
        // Measured 2 ms before the answer came: the device has taken 96 frames more since.
        UntakenCase{"MeasuredAWhileAgo", 4000, 2000, 3000, 240},
        // Past all that was written: nothing is written again.
        UntakenCase{"PastTheQueue", 4000, 200000, 3000, 4800}),
    [](const testing::TestParamInfo<UntakenCase>& info) { return std::string(info.param.Name); });

struct MarginCase {
    const char* Name;
    std::array<qint64, 3> ServerUs; // the last three answers' times
    qint64 ClockAnswerUs;           // the time of the answer the clock came from
    qint64 MarginUs;
    qint64 HoldUs = 0; // what a device that cannot rewind may hold
};

class RemixMargin : public testing::TestWithParam<MarginCase> {};

TEST_P(RemixMargin, CoversTheServersUsualTimeAndHowLateTheClockMayBe) {
    const MarginCase& c = GetParam();
    EXPECT_EQ(SinkTiming::RemixMarginUs(c.ServerUs, c.ClockAnswerUs, c.HoldUs), c.MarginUs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemixMargin,
    testing::Values(MarginCase{"FastAnswers", {300, 500, 400}, 300, 2700},
                    // One slow answer says little of the next: the middle one counts.
                    MarginCase{"OneSlowAnswerAmongFast", {300, 9000, 400}, 400, 2800},
                    // The clock came from the slow one: it may be as late as that answer took.
                    MarginCase{"ClockFromASlowAnswer", {300, 400, 5000}, 5000, 7400},
                    // A device still resuming has given no times yet.
                    MarginCase{"NoTimesYet", {0, 0, 0}, 0, 2000},
                    MarginCase{"NoFurtherThanTheLimit", {15000, 15000, 15000}, 15000, 20000},
                    // Past all a device that cannot take back what it has taken may hold.
                    MarginCase{"ADeviceThatCannotRewind", {300, 500, 400}, 300, 6800, 4100},
                    MarginCase{"ADeviceHoldingPastTheLimit", {300, 500, 400}, 300, 20000, 25000}),
    [](const testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.Name); });

// The server measured up to lateUs before it dated its answer, which took 300 us more in all:
// the clock puts every frame up to that much later than it plays. A change written from it must
// still begin at a frame that plays after the write has had its margin and its way there.
TEST(RemixMargin, ARewriteFromALateClockBeginsAtAFrameStillToPlay) {
    constexpr qint64 kNowNs = 1010 * kMs;
    const OutputClock truth{1000, 1000 * kMs, kRate};
    for (const qint64 lateUs : {0, 1000, 5000, 12000}) {
        SCOPED_TRACE(lateUs);
        const OutputClock late{truth.Frame, truth.Ns + lateUs * 1000, kRate};
        const qint64 margin = SinkTiming::RemixMarginUs({300, 300, 300}, lateUs + 300);
        const auto rewrite = SinkTiming::RewriteFromClock(late, kFrameZeroIndex, kMixed, kNowNs,
                                                          margin, kFrameBytes);
        const qint64 first = (rewrite.Index - kFrameZeroIndex) / kFrameBytes;
        ASSERT_GT(rewrite.Frames, 0);
        EXPECT_GE(truth.NsOf(first), kNowNs + (2000 + 300) * 1000);
    }
}

// A device that renders in blocks and cannot take back what it has taken (a pipe sink): it takes
// a block of 4.15 ms whenever what it holds falls to 0.25 ms, so when a write gets there it may
// hold anything up to a block past what plays. A change written from the clock, with the margin
// that the device's answers give, begins past all it can have taken by then, wherever in its
// block the write gets there; with the margin of a device that rewinds, it does not.
TEST(RemixMargin, OnADeviceThatCannotRewindAChangeBeginsPastAllItMayHaveTaken) {
    constexpr qint64 kNowNs = 1010 * kMs;
    constexpr qint64 kServerUs = 400; // the write gets there this long after now
    constexpr qint64 kBlockUs = 4150;
    const OutputClock truth{1000, 1000 * kMs, kRate};
    SinkTiming::DeviceHold hold;
    for (const qint64 heldUs : {1200, 3900, 2600, 400}) // what the last answers said it held
        hold.Add({0, 0, heldUs, 23000, 0, true});
    const std::array<qint64, 3> serverUs{kServerUs, kServerUs, kServerUs};
    const auto firstWritten = [&](qint64 marginUs) {
        const auto rewrite = SinkTiming::RewriteFromClock(truth, kFrameZeroIndex, kMixed, kNowNs,
                                                          marginUs, kFrameBytes);
        return (rewrite.Index - kFrameZeroIndex) / kFrameBytes;
    };
    // What the device has taken when the write gets there, holding heldUs past what plays then.
    const auto taken = [&](qint64 heldUs) {
        return truth.Frame + ((kNowNs - truth.Ns) / 1000 + kServerUs + heldUs) * kRate / 1'000'000;
    };
    bool lostWithoutTheHold = false;
    for (qint64 heldUs = 250; heldUs <= kBlockUs; heldUs += 100) {
        SCOPED_TRACE(heldUs);
        EXPECT_GE(firstWritten(SinkTiming::RemixMarginUs(serverUs, 0, hold.MostUs())),
                  taken(heldUs));
        lostWithoutTheHold = lostWithoutTheHold ||
                             firstWritten(SinkTiming::RemixMarginUs(serverUs, 0)) < taken(heldUs);
    }
    EXPECT_TRUE(lostWithoutTheHold);
}

struct ClockCheckCase {
    const char* Name;
    // Each answer's clock, as ms later than the device truly plays (a device that lagged while the
    // server measured), and what the output then goes by: held or not, ms off the truth.
    std::vector<std::array<qint64, 3>> Answers; // {answer off, holds, clock off}
};

class ClockCheck : public testing::TestWithParam<ClockCheckCase> {};

TEST_P(ClockCheck, GoesByAnAnswerThatDisagreesOnlyOnceTheNextAgrees) {
    const OutputClock truth{1000, 1000 * kMs, kRate};
    const auto off = [&](qint64 ms) {
        return OutputClock{truth.Frame, truth.Ns + ms * kMs, kRate};
    };
    SinkTiming::ClockCheck check;
    OutputClock held = truth;
    for (const auto& [answerMs, holds, clockMs] : GetParam().Answers) {
        SCOPED_TRACE(answerMs);
        const auto verdict = check.Add(held, off(answerMs));
        EXPECT_EQ(verdict.Holds, holds != 0);
        EXPECT_EQ(verdict.Clock.Ns, off(clockMs).Ns);
        held = verdict.Clock;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockCheck,
    testing::Values(
        // Answers a fraction of a ms apart keep the clock true to the device's pace.
        ClockCheckCase{"Agreeing", {{{1, 1, 1}}, {{0, 1, 0}}, {{2, 1, 2}}}},
        // Measured while the device lagged 13 ms: the next answer, true again, settles it.
        ClockCheckCase{"ALoneAnswerFromALaggingDevice", {{{13, 0, 0}}, {{0, 1, 0}}}},
        // The device really moved: two answers agree on it.
        ClockCheckCase{"TheDeviceMoved", {{{13, 0, 0}}, {{13, 1, 13}}, {{13, 1, 13}}}},
        // Two answers that disagree with the clock and with each other: the second one that
        // agrees with the last decides.
        ClockCheckCase{"AnswersThatDisagreeWithEachOther",
                       {{{13, 0, 0}}, {{28, 0, 0}}, {{28, 1, 28}}}}),
    [](const testing::TestParamInfo<ClockCheckCase>& info) {
        return std::string(info.param.Name);
    });

// A device that renders ahead and cannot take back what it has taken, whose answer was measured
// while it lagged 13.5 ms behind its pace (the server's thread made it wait; it makes that up at
// once): a start placed from the clock that answer gives begins at a frame that plays before the
// write gets there, and loses that much. Held to the clock before, that answer places nothing; the
// next, true again, places the start where it plays whole.
TEST(ClockCheck, AStartAfterAnAnswerFromALaggingDeviceBeginsAtAFrameStillToPlay) {
    constexpr qint64 kNowNs = 1100 * kMs;
    constexpr qint64 kServerUs = 400;
    constexpr qint64 kHeldUs = 4000; // what the device holds ahead of what plays
    const qint64 marginUs =
        SinkTiming::RemixMarginUs({kServerUs, kServerUs, kServerUs}, kServerUs, kHeldUs);
    const OutputClock truth{1000, 1000 * kMs, kRate};
    const OutputClock lagging{truth.Frame, truth.Ns + 13'500'000, kRate};
    const auto firstWritten = [&](const OutputClock& clock) {
        const auto rewrite = SinkTiming::RewriteFromClock(clock, kFrameZeroIndex, kMixed, kNowNs,
                                                          marginUs, kFrameBytes);
        return (rewrite.Index - kFrameZeroIndex) / kFrameBytes;
    };
    // Taken by the device when the write gets there.
    const qint64 taken =
        truth.Frame + ((kNowNs - truth.Ns) / 1000 + kServerUs + kHeldUs) * kRate / 1'000'000;
    EXPECT_LT(firstWritten(lagging), taken);

    SinkTiming::ClockCheck check;
    const auto doubted = check.Add(truth, lagging);
    EXPECT_FALSE(doubted.Holds);
    const auto next = check.Add(doubted.Clock, {truth.Frame + 48, truth.Ns + kMs, kRate});
    ASSERT_TRUE(next.Holds);
    EXPECT_GE(firstWritten(next.Clock), taken);
}

struct HoldCase {
    const char* Name;
    std::vector<qint64> HeldUs; // what the answers said the device held, in order
    qint64 MostUs;
};

class DeviceHold : public testing::TestWithParam<HoldCase> {};

// The most a device held in the last eight answers, where it held no more than the stream asked
// for (23 ms).
TEST_P(DeviceHold, IsTheMostOfTheLastAnswers) {
    const HoldCase& c = GetParam();
    SinkTiming::DeviceHold hold;
    for (const qint64 heldUs : c.HeldUs)
        hold.Add({0, 0, heldUs, 23000, 0, true});
    EXPECT_EQ(hold.MostUs(), c.MostUs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceHold,
    testing::Values(HoldCase{"NoAnswers", {}, 0},
                    HoldCase{"ABlockDevice", {1200, 4100, 300, 2500}, 4100},
                    // Another client changed the device's latency: that drains away.
                    HoldCase{"HoldingMoreThanAsked", {1200, 38000, 2500}, 2500},
                    // An answer older than the last eight is forgotten.
                    HoldCase{"LongAgo", {9000, 1, 2, 3, 4, 5, 6, 7, 8}, 8}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.Name); });

struct DriverCase {
    const char* Driver;
    bool Rewinds;
};

class DriverRewinds : public testing::TestWithParam<DriverCase> {};

TEST_P(DriverRewinds, OnlyAKnownDriverIsBelievedToTakeBackWhatItHasTaken) {
    EXPECT_EQ(SinkTiming::DriverRewinds(GetParam().Driver), GetParam().Rewinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverRewinds,
    testing::Values(DriverCase{"module-alsa-card.c", true}, DriverCase{"module-alsa-sink.c", true},
                    DriverCase{"module-null-sink.c", true}, DriverCase{"module-pipe-sink.c", false},
                    DriverCase{"module-bluez5-device.c", false},
                    DriverCase{"module-tunnel-sink-new.c", false}, DriverCase{"", false}));

} // namespace SinkTimingTest
