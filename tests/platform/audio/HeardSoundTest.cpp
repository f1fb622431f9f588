// A sound of a known length as the monitor heard it: timed from its first loud frame where the
// monitor heard the sink at the command, or, where the sink resumed for it and its beginning
// played unheard, from its end less its length; whole only when no silence was heard within its
// length.
#include "HeardSound.h"
#include "HeardStarts.h"

#include <gtest/gtest.h>

#include <optional>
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

// The same sound held to what the sink rendered, where a pipe sink's own record holds that: the
// record decides, and every bench counts what it decides (HeardStarts).
struct RenderedCase {
    const char* Name;
    Spans Sounds;
    Spans Silences;
    std::optional<Spans> Rendered; // none: no record of the sink's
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
    heard.LengthNs = kLengthNs;
    if (c.Rendered)
        heard.HoldToRendered(*c.Rendered, kPlayNs, kLengthNs);
    EXPECT_EQ(heard.SinkRendered, c.SinkRendered);
    EXPECT_EQ(heard.Whole, c.Whole);
    EXPECT_EQ(heard.DatedBy, c.DatedBy);
    EXPECT_EQ(heard.OnsetNs, c.OnsetMs * kMs);

    HeardStarts starts;
    starts.Add(heard, kPlayNs, QString::fromLatin1(c.Name));
    EXPECT_EQ(starts.NotWhole(), c.Whole ? 0 : 1);
    if (!c.Whole && starts.NotWhole() == 1) {
        EXPECT_TRUE(starts.NotWholeSaid().front().startsWith(QString::fromLatin1(c.Name)));
    }
}

constexpr auto kBySink = HeardSound::Dated::BySink;
using Rendered = HeardSound::Rendered;
// The monitor heard nothing at the command: the sink was suspended and resumed for the start.
const Spans kSuspended = ms({{800, 950}, {1155, 1250}});
// Heard whole across a stretch the monitor did not hear: no silence heard between its pieces.
const Spans kJoined = ms({{1005, 1131}, {1178, 1202}});
const Spans kJoinedSilences = ms({{900, 1005}, {1202, 1300}});

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardSoundHeldToRendered,
    testing::Values(
        RenderedCase{"HeardWholeRenderedWhole", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}),
                     ms({{1002, 1152}}), Rendered::Whole, true, kOnset, 1002},
        // Heard 6 ms short with nothing silent where it began (the monitor was deaf there); the
        // sink rendered it whole: counted from its end heard less its length.
        RenderedCase{"HeardShortRenderedWhole", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{1001, 1151}}), Rendered::Whole, true, kBySink, 1002},
        // Mixed into a running stream: the sink, which cannot rewind, had rendered its first
        // 2 ms already.
        RenderedCase{"HeardShortRenderedShortByARendering", ms({{1010, 1152}}),
                     ms({{900, 1001}, {1152, 1250}}), ms({{1003, 1151}}),
                     Rendered::WithinARendering, true, kBySink, 1002},
        RenderedCase{"HeardWholeRenderedShortByARendering", ms({{1002, 1152}}),
                     ms({{900, 1002}, {1152, 1250}}), ms({{1004, 1152}}),
                     Rendered::WithinARendering, true, kOnset, 1002},
        RenderedCase{"AGapWithinOneRendering", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}),
                     ms({{1002, 1080}, {1082, 1152}}), Rendered::WithinARendering, true, kOnset,
                     1002},
        RenderedCase{"AGapOfMoreThanARendering", ms({{1002, 1152}}),
                     ms({{900, 1002}, {1152, 1250}}), ms({{1002, 1080}, {1083, 1152}}),
                     Rendered::Short, false, kOnset, 1002},
        // The monitor joined its pieces across the hole; the sink rendered the hole.
        RenderedCase{"AHoleOf44MsMidStart", kJoined, kJoinedSilences,
                     ms({{1004, 1131}, {1175, 1198}}), Rendered::Short, false, kOnset, 1005},
        RenderedCase{"AHoleOf49MsMidStart", kJoined, kJoinedSilences,
                     ms({{1004, 1131}, {1180, 1203}}), Rendered::Short, false, kOnset, 1005},
        // From a suspended sink, its first 20 or 60 ms never rendered: the monitor would date it
        // from its end, 5 ms after the command, as whole. It began where it was first heard.
        RenderedCase{"First20MsNeverRendered", ms({{1027, 1155}}), kSuspended, ms({{1025, 1155}}),
                     Rendered::Short, false, kOnset, 1027},
        RenderedCase{"First60MsNeverRendered", ms({{1067, 1155}}), kSuspended, ms({{1065, 1155}}),
                     Rendered::Short, false, kOnset, 1067},
        // Silence heard where it began, and the sink rendered that silence too.
        RenderedCase{"HeardShortRenderedShort", ms({{1008, 1152}}), ms({{900, 1008}, {1152, 1250}}),
                     ms({{1007, 1151}}), Rendered::Short, false, kOnset, 1008},
        // Dated at the latest the sink's own record allows: a rendering after it was written.
        RenderedCase{"NothingHeardRenderedWhole", Spans{}, ms({{900, 1250}}), ms({{1003, 1153}}),
                     Rendered::Whole, true, kBySink, 1005},
        RenderedCase{"NothingHeardRenderedShort", Spans{}, ms({{900, 1250}}), ms({{1003, 1100}}),
                     Rendered::Short, false, kOnset, 0},
        RenderedCase{"NothingHeardNothingRendered", Spans{}, ms({{900, 1250}}), Spans{},
                     Rendered::Nothing, false, kOnset, 0},
        // Whatever the monitor heard, a sink that rendered none of it decides.
        RenderedCase{"HeardWholeNothingRendered", ms({{1002, 1152}}),
                     ms({{900, 1002}, {1152, 1250}}), Spans{}, Rendered::Nothing, false, kOnset,
                     1002},
        // An earlier sound that ended before the command is not this one.
        RenderedCase{"AnEarlierSoundIsNotIt", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{700, 850}, {1001, 1151}}), Rendered::Whole, true, kBySink, 1002},
        // A later sound is no part of a start rendered whole.
        RenderedCase{"ALaterSoundIsNotPartOfIt", ms({{1002, 1152}, {1400, 1550}}),
                     ms({{900, 1002}, {1152, 1400}}), ms({{1003, 1151}, {1400, 1550}}),
                     Rendered::WithinARendering, true, kOnset, 1002},
        // No record of the sink's: the monitor decides as it always has.
        RenderedCase{"NoSinkRecordAHoleJoinedOver", kJoined, kJoinedSilences, std::nullopt,
                     Rendered::NotRecorded, true, kOnset, 1005},
        RenderedCase{"NoSinkRecordFromASuspendedSink", ms({{1027, 1155}}), kSuspended, std::nullopt,
                     Rendered::NotRecorded, true, kFromEnd, 1005}),
    [](const testing::TestParamInfo<RenderedCase>& info) { return std::string(info.param.Name); });

// Where a start rendered with a hole lost its sound shows in what is kept and said of the sink's
// record: every sound from its onset on, an earlier one left out, and the silence within it.
TEST(HeardSoundHeldToRendered, KeepsAndSaysEverySoundRenderedFromItsOnsetAndTheSilenceWithin) {
    HeardSound heard = HeardSound::Of(kJoined, kJoinedSilences, kPlayNs, kLengthNs);
    heard.LengthNs = kLengthNs;
    heard.HoldToRendered(ms({{700, 850}, {1004, 1131}, {1178, 1201}}), kPlayNs, kLengthNs);
    ASSERT_EQ(heard.RenderedSpans.size(), 2u);
    EXPECT_EQ(heard.RenderedSpans[0].StartNs, 1004 * kMs);
    EXPECT_EQ(heard.RenderedSpans[1].StartNs, 1178 * kMs);
    EXPECT_EQ(heard.RenderedNs, 150 * kMs);
    EXPECT_EQ(heard.RenderedShortNs, 0);
    EXPECT_EQ(heard.RenderedGapsNs, 47 * kMs);

    HeardStarts starts;
    starts.Add(heard, kPlayNs, QStringLiteral("round 1"));
    ASSERT_EQ(starts.NotWhole(), 1);
    const QString said = starts.NotWholeSaid().front();
    EXPECT_TRUE(said.contains(QStringLiteral("47.00 ms of silence within it")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("4.00-131.00, 178.00-201.00"))) << said.toStdString();
}

} // namespace
