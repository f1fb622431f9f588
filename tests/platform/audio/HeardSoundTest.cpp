// A sound of a known length as the monitor heard it: timed from its first loud frame where the
// monitor heard the sink at the command, or, where the sink resumed for it and its beginning
// played unheard, from its end less its length; whole only when no silence was heard within its
// length.
#include "HeardSound.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kPlayNs = 1000 * kMs;
constexpr qint64 kLengthNs = 150 * kMs;

using Spans = std::vector<HeardSound::Span>;
constexpr auto kOnset = HeardSound::Dated::ByOnset;
constexpr auto kFromEnd = HeardSound::Dated::FromEnd;

Spans ms(std::initializer_list<std::pair<int, int>> spans) {
    Spans result;
    for (const auto& [start, end] : spans)
        result.push_back({start * kMs, end * kMs});
    return result;
}

struct HeardCase {
    const char* Name;
    Spans Sounds;
    Spans Silences;
    qint64 OnsetMs; // 0: none
    bool Whole;
    HeardSound::Dated DatedBy;
    qint64 SilenceMs = 0; // heard where its beginning should have played
    qint64 UnheardMs = 0; // of its beginning, dated from its end
};

void PrintTo(const HeardCase& c, std::ostream* out) {
    *out << c.Name;
}

class HeardSoundOf : public testing::TestWithParam<HeardCase> {};

TEST_P(HeardSoundOf, TimesTheOnsetAndHoldsTheSoundToItsWholeLength) {
    const HeardCase& c = GetParam();
    const HeardSound heard = HeardSound::Of(c.Sounds, c.Silences, kPlayNs, kLengthNs);
    EXPECT_EQ(heard.OnsetNs, c.OnsetMs * kMs);
    EXPECT_EQ(heard.Whole, c.Whole);
    EXPECT_EQ(heard.DatedBy, c.DatedBy);
    EXPECT_EQ(heard.SilenceNs, c.SilenceMs * kMs);
    EXPECT_EQ(heard.UnheardNs, c.UnheardMs * kMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardSoundOf,
    testing::Values(
        HeardCase{"HeardFromItsOnset", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}), 1002,
                  true, kOnset},
        // The sink suspended after 950 ms; its first rendering when it resumed reached no
        // monitor.
        HeardCase{"FirstRenderingAfterAResumeUnheard", ms({{1027, 1152}}),
                  ms({{800, 950}, {1152, 1250}}), 1002, true, kFromEnd, 0, 25},
        // The resumed sink's first rendering did reach the monitor, silent: the beginning was lost.
        HeardCase{"SilenceHeardWhereAResumedSinkBegan", ms({{1027, 1152}}),
                  ms({{800, 950}, {1002, 1027}, {1152, 1250}}), 1027, false, kOnset, 25},
        // The sink was awake: what hid the beginning (here a rewind to 1001 ms that replaced what
        // the monitor had up to 1025 ms) does not move the onset back.
        HeardCase{"AnAwakeSinksBeginningHiddenIsHeardLate", ms({{1025, 1152}}),
                  ms({{900, 1001}, {1152, 1250}}), 1025, false, kOnset},
        HeardCase{"BeginningLostAndHeardSilent", ms({{1027, 1152}}),
                  ms({{900, 1027}, {1152, 1250}}), 1027, false, kOnset, 25},
        HeardCase{"ARewindInTheMiddleUnheard", ms({{1002, 1080}, {1095, 1152}}),
                  ms({{900, 1002}, {1152, 1250}}), 1002, true, kOnset},
        HeardCase{"SilenceHeardInTheMiddle", ms({{1002, 1080}, {1100, 1152}}),
                  ms({{900, 1002}, {1080, 1100}, {1152, 1250}}), 1002, false, kOnset, 2},
        HeardCase{"CutShortAtItsEnd", ms({{1002, 1100}}), ms({{900, 1002}, {1100, 1250}}), 1002,
                  false, kOnset, 2},
        // Whole only if it had begun before the play command.
        HeardCase{"TooShortToHaveBegunAfterTheCommand", ms({{1020, 1120}}), Spans{}, 1020, false,
                  kOnset},
        HeardCase{"NothingBeganAfterTheCommand", ms({{900, 980}}), ms({{980, 1250}}), 0, false,
                  kOnset}),
    [](const testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.Name); });

// The same sound held to what the sink rendered, where a pipe sink's own record holds that.
struct RenderedCase {
    const char* Name;
    Spans Sounds;
    Spans Silences;
    Spans Rendered;
    HeardSound::Rendered SinkRendered;
    bool Whole;
    HeardSound::Dated DatedBy;
    qint64 OnsetMs; // 0: none
};

void PrintTo(const RenderedCase& c, std::ostream* out) {
    *out << c.Name;
}

class HeardSoundHeldToRendered : public testing::TestWithParam<RenderedCase> {};

TEST_P(HeardSoundHeldToRendered, CountsWhatTheMonitorAloneLostAndMissesWhatTheSinkLost) {
    const RenderedCase& c = GetParam();
    HeardSound heard = HeardSound::Of(c.Sounds, c.Silences, kPlayNs, kLengthNs);
    heard.HoldToRendered(c.Rendered, kPlayNs, kLengthNs);
    EXPECT_EQ(heard.SinkRendered, c.SinkRendered);
    EXPECT_EQ(heard.Whole, c.Whole);
    EXPECT_EQ(heard.DatedBy, c.DatedBy);
    EXPECT_EQ(heard.OnsetNs, c.OnsetMs * kMs);
}

constexpr auto kBySink = HeardSound::Dated::BySink;
using Rendered = HeardSound::Rendered;

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardSoundHeldToRendered,
    testing::Values(
        // Heard 6 ms short with nothing silent where it began (the monitor was deaf there); the
        // sink rendered it whole: counted from its end heard less its length.
        RenderedCase{"HeardShortRenderedWhole", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{1001, 1151}}), Rendered::Whole, true, kBySink, 1002},
        // Silence heard where it began, and the sink rendered that silence too.
        RenderedCase{"HeardShortRenderedShort", ms({{1008, 1152}}), ms({{900, 1008}, {1152, 1250}}),
                     ms({{1007, 1151}}), Rendered::Short, false, kOnset, 1008},
        // A gap rendered within the sound is a sound rendered short.
        RenderedCase{"RenderedInTwoPieces", ms({{1008, 1152}}), ms({{900, 1008}, {1152, 1250}}),
                     ms({{1001, 1005}, {1008, 1151}}), Rendered::Short, false, kOnset, 1008},
        // Dated at the latest the sink's own record allows: a rendering after it was written.
        RenderedCase{"NothingHeardRenderedWhole", Spans{}, ms({{900, 1250}}), ms({{1003, 1153}}),
                     Rendered::Whole, true, kBySink, 1005},
        RenderedCase{"NothingHeardNothingRendered", Spans{}, ms({{900, 1250}}), Spans{},
                     Rendered::Nothing, false, kOnset, 0},
        // An earlier sound that ended before the command is not this one.
        RenderedCase{"AnEarlierSoundIsNotIt", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{700, 850}, {1001, 1151}}), Rendered::Whole, true, kBySink, 1002},
        // Heard whole: the record is kept beside it, the verdict is the monitor's.
        RenderedCase{"HeardWholeRenderedShort", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}),
                     ms({{1002, 1140}}), Rendered::Short, true, kOnset, 1002}),
    [](const testing::TestParamInfo<RenderedCase>& info) { return std::string(info.param.Name); });

// Where a tone rendered short lost its frames shows in what is kept of the sink's record: every
// sound from its onset on, an earlier one left out.
TEST(HeardSoundHeldToRendered, KeepsEverySoundRenderedFromItsOnsetSoThatAGapWithinShows) {
    HeardSound heard =
        HeardSound::Of(ms({{1001, 1080}, {1082, 1151}}), ms({{900, 1001}}), kPlayNs, kLengthNs);
    heard.HoldToRendered(ms({{700, 850}, {1001, 1080}, {1082, 1151}}), kPlayNs, kLengthNs);
    ASSERT_EQ(heard.RenderedSpans.size(), 2u);
    EXPECT_EQ(heard.RenderedSpans[0].StartNs, 1001 * kMs);
    EXPECT_EQ(heard.RenderedSpans[1].StartNs, 1082 * kMs);
    EXPECT_EQ(heard.SinkRendered, HeardSound::Rendered::Short);
}

} // namespace
