// A sound of a known length as the monitor heard it: timed from its first loud frame, or, where
// its beginning played unheard, from its end less its length; whole only when no silence was
// heard within its length.
#include "HeardSound.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kPlayNs = 1000 * kMs;
constexpr qint64 kLengthNs = 150 * kMs;

using Spans = std::vector<HeardSound::Span>;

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
    bool BeganUnheard;
    qint64 SilenceMs = 0; // heard where its beginning should have played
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
    EXPECT_EQ(heard.BeganUnheard, c.BeganUnheard);
    EXPECT_EQ(heard.SilenceNs, c.SilenceMs * kMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardSoundOf,
    testing::Values(HeardCase{"HeardFromItsOnset", ms({{1002, 1152}}),
                              ms({{900, 1002}, {1152, 1250}}), 1002, true, false},
                    // The sink suspended after 950 ms; its first rendering when it resumed reached
                    // no monitor.
                    HeardCase{"FirstRenderingAfterAResumeUnheard", ms({{1027, 1152}}),
                              ms({{800, 950}, {1152, 1250}}), 1002, true, true},
                    // The sink rewound to 1001 ms to play the start at once: what it had rendered
                    // before up to 1025 ms was replaced.
                    HeardCase{"BeginningReplacedByARewind", ms({{1025, 1152}}),
                              ms({{900, 1001}, {1152, 1250}}), 1002, true, true},
                    HeardCase{"BeginningLostAndHeardSilent", ms({{1027, 1152}}),
                              ms({{900, 1027}, {1152, 1250}}), 1027, false, false, 25},
                    HeardCase{"ARewindInTheMiddleUnheard", ms({{1002, 1080}, {1095, 1152}}),
                              ms({{900, 1002}, {1152, 1250}}), 1002, true, false},
                    HeardCase{"SilenceHeardInTheMiddle", ms({{1002, 1080}, {1100, 1152}}),
                              ms({{900, 1002}, {1080, 1100}, {1152, 1250}}), 1002, false, false, 2},
                    HeardCase{"CutShortAtItsEnd", ms({{1002, 1100}}),
                              ms({{900, 1002}, {1100, 1250}}), 1002, false, false, 2},
                    // Whole only if it had begun before the play command.
                    HeardCase{"TooShortToHaveBegunAfterTheCommand", ms({{1020, 1120}}), Spans{},
                              1020, false, false},
                    HeardCase{"NothingBeganAfterTheCommand", ms({{900, 980}}), ms({{980, 1250}}), 0,
                              false, false}),
    [](const testing::TestParamInfo<HeardCase>& info) { return std::string(info.param.Name); });

} // namespace
