// A sound of a known length as the monitor heard it: timed from its first loud frame where the
// monitor heard the sink at the command, or, where the sink resumed for it and its beginning
// played unheard, from its end less its length, and then neither whole nor short until the sink's
// own record says; whole only when no silence was heard within its length.
#include "HeardSound.h"
#include "HeardStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    bool WholeUnknown = false;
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
    EXPECT_EQ(heard.WholeUnknown, c.WholeUnknown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeardSoundOf,
    testing::Values(
        HeardCase{"HeardFromItsOnset", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}), 1002,
                  true, kOnset},
        // The sink suspended after 950 ms; its first rendering when it resumed reached no
        // monitor. Whether the program lost those 25 ms too, the monitor cannot tell.
        HeardCase{"FirstRenderingAfterAResumeUnheard", ms({{1027, 1152}}),
                  ms({{800, 950}, {1152, 1250}}), 1002, false, kFromEnd, 0, 25, true},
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
// record decides, dates it where the monitor did not hear it, and every bench counts what it
// decides (HeardStarts).
struct RenderedCase {
    const char* Name;
    Spans Sounds;
    Spans Silences;
    std::optional<Spans> Rendered; // none: no record of the sink's
    HeardSound::Rendered SinkRendered;
    bool Whole;
    HeardSound::Dated DatedBy;
    qint64 OnsetMs;                // 0: none
    bool LostByTheMonitor = false; // heard short or not at all, rendered whole
    bool Measured = true;          // judged whole or not, and dated
};

void PrintTo(const RenderedCase& c, std::ostream* out) {
    *out << c.Name;
}

class HeardSoundHeldToRendered : public testing::TestWithParam<RenderedCase> {};

TEST_P(HeardSoundHeldToRendered, DatesItWhereTheSinkRenderedItAndMissesWhatTheSinkLost) {
    const RenderedCase& c = GetParam();
    HeardSound heard = HeardSound::Of(c.Sounds, c.Silences, kPlayNs, kLengthNs);
    heard.LengthNs = kLengthNs;
    if (c.Rendered)
        heard.HoldToRendered(*c.Rendered, kPlayNs, kLengthNs);
    EXPECT_EQ(heard.SinkRendered, c.SinkRendered);
    EXPECT_EQ(heard.Whole, c.Whole);
    EXPECT_EQ(heard.DatedBy, c.DatedBy);
    EXPECT_EQ(heard.OnsetNs, c.OnsetMs * kMs);
    EXPECT_EQ(heard.LostByTheMonitor, c.LostByTheMonitor);
    EXPECT_EQ(heard.Measured(), c.Measured);

    HeardStarts starts;
    starts.Add(heard, kPlayNs, QString::fromLatin1(c.Name));
    EXPECT_EQ(starts.CannotMeasure(), c.Measured ? 0 : 1);
    EXPECT_EQ(starts.NotWhole(), c.Measured && !c.Whole ? 1 : 0);
    EXPECT_EQ(starts.Ms().size(), c.Measured ? 1u : 0u);
    EXPECT_EQ(starts.NotHeldToRecord(), c.Rendered ? 0 : 1);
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
        // sink rendered it whole: its end heard less what the sink rendered.
        RenderedCase{"HeardShortRenderedWhole", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{1001, 1151}}), Rendered::Whole, true, kFromEnd, 1002, true},
        // The monitor lost its end, not its beginning: it began where it was first heard, not at
        // its end heard less its length (which falls before the command).
        RenderedCase{"EndLostByTheMonitor", ms({{1150, 1200}}), ms({{900, 1150}}),
                     ms({{1150, 1300}}), Rendered::Whole, true, kOnset, 1150, true},
        RenderedCase{"BegunLateByTheSinkEndLostByTheMonitor", ms({{1078, 1100}}), ms({{900, 1078}}),
                     ms({{1078, 1228}}), Rendered::Whole, true, kOnset, 1078, true},
        // Mixed into a running stream: the sink, which cannot rewind, had rendered its first
        // 2 ms already.
        RenderedCase{"HeardShortRenderedShortByARendering", ms({{1010, 1152}}),
                     ms({{900, 1001}, {1152, 1250}}), ms({{1003, 1151}}),
                     Rendered::WithinARendering, true, kFromEnd, 1004, true},
        RenderedCase{"HeardWholeRenderedShortByARendering", ms({{1002, 1152}}),
                     ms({{900, 1002}, {1152, 1250}}), ms({{1004, 1152}}),
                     Rendered::WithinARendering, true, kOnset, 1002},
        RenderedCase{"AGapWithinOneRendering", ms({{1002, 1152}}), ms({{900, 1002}, {1152, 1250}}),
                     ms({{1002, 1080}, {1082, 1152}}), Rendered::WithinARendering, true, kOnset,
                     1002},
        // From a suspended sink no rendering was made before the start reached it: one that
        // lost a rendering lost it in the program or the server.
        RenderedCase{"SuspendedShortByARendering", ms({{1006, 1155}}), kSuspended,
                     ms({{1004, 1152}}), Rendered::Short, false, kOnset, 1006},
        RenderedCase{"SuspendedAGapWithinOneRendering", ms({{1004, 1155}}), kSuspended,
                     ms({{1004, 1080}, {1082, 1156}}), Rendered::Short, false, kOnset, 1004},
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
        // Heard nowhere but in the sink's record: dated a rendering after it was written.
        RenderedCase{"NothingHeardRenderedWhole", Spans{}, ms({{900, 1250}}), ms({{1003, 1153}}),
                     Rendered::Whole, true, kBySink, 1005, true},
        RenderedCase{"NothingHeardFromASuspendedSinkRenderedWhole", Spans{}, kSuspended,
                     ms({{1003, 1153}}), Rendered::Whole, true, kBySink, 1005, true},
        // The record dates a frame up to a rendering early; one a rendering later still falls
        // before the command, by less than the dating strays: it began at once. One dated
        // earlier than that cannot be told when it began, and is not counted at 0 ms.
        RenderedCase{"NothingHeardRenderedJustBeforeTheCommand", Spans{}, ms({{900, 1250}}),
                     ms({{997, 1147}}), Rendered::Whole, true, kBySink, 1000, true},
        RenderedCase{"NothingHeardRenderedWellBeforeTheCommand", Spans{}, ms({{900, 1250}}),
                     ms({{994, 1144}}), Rendered::Whole, true, kBySink, 1000, true, false},
        RenderedCase{"NothingHeardRenderedARenderingBeforeTheCommand", Spans{}, ms({{900, 1250}}),
                     ms({{998, 1148}}), Rendered::Whole, true, kBySink, 1000, true},
        RenderedCase{"NothingHeardRenderedShort", Spans{}, ms({{900, 1250}}), ms({{1003, 1100}}),
                     Rendered::Short, false, kBySink, 1005},
        // What the monitor heard is not the sound the sink rendered at the command.
        RenderedCase{"HeardOnlyALaterSound", ms({{1100, 1250}}), ms({{900, 1100}}),
                     ms({{1003, 1153}}), Rendered::Whole, true, kBySink, 1005, true},
        RenderedCase{"NothingHeardNothingRendered", Spans{}, ms({{900, 1250}}), Spans{},
                     Rendered::Nothing, false, kBySink, 0},
        // Whatever the monitor heard, a sink that rendered none of it decides: it was not heard.
        RenderedCase{"HeardWholeNothingRendered", ms({{1002, 1152}}),
                     ms({{900, 1002}, {1152, 1250}}), Spans{}, Rendered::Nothing, false, kBySink,
                     0},
        // An earlier sound that ended before the command is not this one.
        RenderedCase{"AnEarlierSoundIsNotIt", ms({{1008, 1152}}), ms({{900, 1001}, {1152, 1250}}),
                     ms({{700, 850}, {1001, 1151}}), Rendered::Whole, true, kFromEnd, 1002, true},
        // A later sound is no part of a start rendered whole.
        RenderedCase{"ALaterSoundIsNotPartOfIt", ms({{1002, 1152}, {1400, 1550}}),
                     ms({{900, 1002}, {1152, 1400}}), ms({{1003, 1151}, {1400, 1550}}),
                     Rendered::WithinARendering, true, kOnset, 1002},
        // No record of the sink's: the monitor dates it as it always has, and no bench that
        // plays to a pipe sink can judge it; one heard short from a sink that resumed for it
        // may have lost its beginning in the program: neither whole nor short.
        RenderedCase{"NoSinkRecordAHoleJoinedOver", kJoined, kJoinedSilences, std::nullopt,
                     Rendered::NotRecorded, true, kOnset, 1005},
        RenderedCase{"NoSinkRecordFromASuspendedSink", ms({{1027, 1155}}), kSuspended, std::nullopt,
                     Rendered::NotRecorded, false, kFromEnd, 1005, false, false}),
    [](const testing::TestParamInfo<RenderedCase>& info) { return std::string(info.param.Name); });

// A start the sink's record was not read up to in time is judged by nothing: it is counted
// apart, beside one of a sink with no record, and neither counts as held to the record.
TEST(HeardStarts, CountsTheStartsNoRecordOfTheSinksHeld) {
    HeardSound held = HeardSound::Of(ms({{1002, 1152}}), ms({{900, 1002}}), kPlayNs, kLengthNs);
    held.HoldToRendered(ms({{1002, 1152}}), kPlayNs, kLengthNs);
    HeardSound unread = HeardSound::Of(ms({{1002, 1152}}), ms({{900, 1002}}), kPlayNs, kLengthNs);
    unread.SinkRendered = HeardSound::Rendered::NotRead;
    HeardStarts starts;
    starts.Add(held, kPlayNs, QStringLiteral("held"));
    starts.Add(unread, kPlayNs, QStringLiteral("unread"));
    starts.Add(HeardSound::Of(ms({{1002, 1152}}), ms({{900, 1002}}), kPlayNs, kLengthNs), kPlayNs,
               QStringLiteral("unrecorded"));
    EXPECT_TRUE(held.HeldToRecord());
    EXPECT_FALSE(unread.HeldToRecord());
    EXPECT_EQ(starts.NotHeldToRecord(), 2);
    EXPECT_EQ(starts.NotWhole(), 0);
}

// What a bench makes of a start: heard whole, not whole, or that it cannot measure. Nothing is
// whole on a guess: neither a start nothing but the monitor heard from a sink that resumed for it
// (the monitor is deaf to the sink's first rendering), nor one no record holds where the bench
// plays to pipe sinks or whose record was not read up to it in time, nor one its record dates
// before its command.
enum class Judged { Whole, NotWhole, CannotMeasure };

struct JudgedCase {
    const char* Name;
    Spans Sounds;
    Spans Silences;
    std::optional<Spans> Rendered; // none: no record of the sink's
    bool ToPipeSinks;              // the bench holds every start to the sink's record
    Judged Expected;
    // The sink's record was not read up to the start in time.
    bool RecordLate = false;
    // Dated, and counted, but the run is not judged: a start to a pipe sink no record holds.
    bool RunRefused = false;
};

void PrintTo(const JudgedCase& c, std::ostream* out) {
    *out << c.Name;
}

// As every bench that judges starts does: first whether it can, then whether each was whole.
Judged judgedBy(const HeardStarts& starts, bool toPipeSinks) {
    if (starts.WhyNotJudged(toPipeSinks))
        return Judged::CannotMeasure;
    return starts.NotWhole() > 0 ? Judged::NotWhole : Judged::Whole;
}

class BenchJudgement : public testing::TestWithParam<JudgedCase> {};

TEST_P(BenchJudgement, IsWholeOnlyWhereSomethingHeardItWhole) {
    const JudgedCase& c = GetParam();
    HeardSound heard = HeardSound::Of(c.Sounds, c.Silences, kPlayNs, kLengthNs);
    heard.LengthNs = kLengthNs;
    if (c.RecordLate)
        heard.SinkRendered = HeardSound::Rendered::NotRead;
    else if (c.Rendered)
        heard.HoldToRendered(*c.Rendered, kPlayNs, kLengthNs);
    HeardStarts starts;
    const std::optional<double> figure = starts.Add(heard, kPlayNs, QString::fromLatin1(c.Name));
    EXPECT_EQ(judgedBy(starts, c.ToPipeSinks), c.Expected);
    EXPECT_EQ(figure.has_value(), c.Expected != Judged::CannotMeasure || c.RunRefused);
    if (!figure) {
        ASSERT_EQ(starts.CannotMeasureSaid().size(), 1);
        EXPECT_TRUE(starts.CannotMeasureSaid().front().contains(QStringLiteral("cannot be told")))
            << starts.CannotMeasureSaid().front().toStdString();
    }
}

// Heard from 1022 ms, 20 ms short of the tone's end at 1152 ms.
const Spans kHeardShort = ms({{1022, 1152}});
const Spans kNothingHeard = ms({{900, 1250}});

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchJudgement,
    testing::Values(JudgedCase{"NoRecordHeardWholeFromAnAwakeSink", ms({{1002, 1152}}),
                               ms({{900, 1002}, {1152, 1250}}), std::nullopt, false, Judged::Whole},
                    JudgedCase{"NoRecordHeardWholeToAPipeSink", ms({{1002, 1152}}),
                               ms({{900, 1002}, {1152, 1250}}), std::nullopt, true,
                               Judged::CannotMeasure, false, true},
                    // The monitor heard no silence where its beginning should have been: the sink's
                    // first rendering, or 20 ms the program lost?
                    JudgedCase{"NoRecordHeardShortFromAResumedSink", kHeardShort, kSuspended,
                               std::nullopt, false, Judged::CannotMeasure},
                    JudgedCase{"NoRecordHeardShortSilentWhereItBegan", kHeardShort,
                               ms({{900, 1022}, {1152, 1250}}), std::nullopt, false,
                               Judged::NotWhole},
                    JudgedCase{"NoRecordHeardByNoMonitor", Spans{}, kNothingHeard, std::nullopt,
                               false, Judged::NotWhole},
                    JudgedCase{"NoRecordHeardByNoMonitorToAPipeSink", Spans{}, kNothingHeard,
                               std::nullopt, true, Judged::CannotMeasure, false, true},
                    // Nothing heard after the command, not even silence: the sink resumed for it
                    // and the monitor heard nothing of it.
                    JudgedCase{"NoRecordHeardByNoMonitorFromAResumedSink", Spans{}, kSuspended,
                               std::nullopt, false, Judged::NotWhole},
                    JudgedCase{"RecordLateHeardWholeToAPipeSink", ms({{1002, 1152}}),
                               ms({{900, 1002}, {1152, 1250}}), std::nullopt, true,
                               Judged::CannotMeasure, true, true},
                    JudgedCase{"RecordLateHeardShortFromAResumedSink", kHeardShort, kSuspended,
                               std::nullopt, true, Judged::CannotMeasure, true},
                    JudgedCase{"HeardShortFromAResumedSinkRenderedWhole", kHeardShort, kSuspended,
                               ms({{1002, 1152}}), true, Judged::Whole},
                    JudgedCase{"HeardShortFromAResumedSinkRenderedShort", kHeardShort, kSuspended,
                               ms({{1022, 1152}}), true, Judged::NotWhole},
                    JudgedCase{"HeardShortFromAResumedSinkRenderedBeforeItsCommand", kHeardShort,
                               kSuspended, ms({{990, 1140}}), true, Judged::CannotMeasure},
                    JudgedCase{"HeardByNoMonitorFromAResumedSinkRenderedWhole", Spans{}, kSuspended,
                               ms({{1003, 1153}}), true, Judged::Whole},
                    JudgedCase{"HeardByNoMonitorRenderedWhole", Spans{}, kNothingHeard,
                               ms({{1003, 1153}}), true, Judged::Whole},
                    JudgedCase{"HeardByNoMonitorRenderedBeforeItsCommand", Spans{}, kNothingHeard,
                               ms({{990, 1140}}), true, Judged::CannotMeasure},
                    JudgedCase{"HeardByNoMonitorRenderedNothing", Spans{}, kNothingHeard, Spans{},
                               true, Judged::NotWhole}),
    [](const testing::TestParamInfo<JudgedCase>& info) { return std::string(info.param.Name); });

constexpr qint64 kUs = 1'000;

Spans us(std::initializer_list<std::pair<qint64, qint64>> spans) {
    Spans result;
    for (const auto& [start, end] : spans)
        result.push_back({start * kUs, end * kUs});
    return result;
}

// The dating's own accuracy, measured on a start the monitor heard whole from its onset: how far
// before that onset its end heard less what the sink rendered, and the sink's first frame a
// rendering late, put it. The monitor dates to a block, the tone's last frames below the noise
// floor end it early.
struct AccuracyCase {
    const char* Name;
    Spans Sounds; // in µs, as all of this case
    Spans Silences;
    Spans Rendered;
    std::optional<qint64> EndDatedEarlyUs; // none: not measured on this start
    std::optional<qint64> SinkDatedEarlyUs;
};

void PrintTo(const AccuracyCase& c, std::ostream* out) {
    *out << c.Name;
}

class DatingAccuracy : public testing::TestWithParam<AccuracyCase> {};

TEST_P(DatingAccuracy, IsMeasuredOnEveryStartHeardWholeFromItsOnset) {
    const AccuracyCase& c = GetParam();
    HeardSound heard = HeardSound::Of(c.Sounds, c.Silences, kPlayNs, kLengthNs);
    heard.LengthNs = kLengthNs;
    heard.HoldToRendered(c.Rendered, kPlayNs, kLengthNs);
    const auto inUs = [](std::optional<qint64> ns) {
        return ns ? std::optional<qint64>(*ns / kUs) : std::nullopt;
    };
    EXPECT_EQ(inUs(heard.EndDatedEarlyNs), c.EndDatedEarlyUs);
    EXPECT_EQ(inUs(heard.SinkDatedEarlyNs), c.SinkDatedEarlyUs);

    HeardStarts starts;
    starts.Add(heard, kPlayNs, QString::fromLatin1(c.Name));
    const qint64 mostUs = std::max(c.EndDatedEarlyUs.value_or(0), c.SinkDatedEarlyUs.value_or(0));
    EXPECT_EQ(starts.DatingAccuracyNs(), std::max(HeardSound::kDatingAccuracyNs, mostUs * kUs));
}

const Spans kWholeSilences = us({{900'000, 1'002'000}, {1'160'000, 1'250'000}});

INSTANTIATE_TEST_SUITE_P(
    Cases, DatingAccuracy,
    testing::Values(
        AccuracyCase{"HeardAsRendered", us({{1'002'000, 1'152'000}}), kWholeSilences,
                     us({{1'000'000, 1'150'000}}), 0, 0},
        AccuracyCase{"ItsEndHeardABlockLate", us({{1'002'000, 1'154'000}}), kWholeSilences,
                     us({{1'000'000, 1'150'000}}), -2'000, 0},
        // Its last frames fell below the noise floor, and the monitor's block ended early.
        AccuracyCase{"ItsEndHeardEarly", us({{1'002'000, 1'149'000}}), kWholeSilences,
                     us({{1'000'000, 1'150'000}}), 3'000, 0},
        AccuracyCase{"RenderedWrittenEarly", us({{1'002'000, 1'152'000}}), kWholeSilences,
                     us({{998'500, 1'148'500}}), 0, 1'500},
        AccuracyCase{"RenderedJustBeforeItPlayed", us({{1'002'000, 1'152'000}}), kWholeSilences,
                     us({{1'001'700, 1'151'700}}), 0, -1'700},
        // Nothing to measure it against: the monitor did not hear it whole, or the sink did not
        // render it whole.
        AccuracyCase{"HeardShort", us({{1'008'000, 1'152'000}}),
                     us({{900'000, 1'001'000}, {1'152'000, 1'250'000}}),
                     us({{1'001'000, 1'151'000}}), std::nullopt, std::nullopt},
        AccuracyCase{"RenderedShort", us({{1'002'000, 1'152'000}}), kWholeSilences,
                     us({{1'002'000, 1'140'000}}), std::nullopt, std::nullopt},
        AccuracyCase{"NothingHeard", Spans{}, us({{900'000, 1'250'000}}),
                     us({{1'003'000, 1'153'000}}), std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<AccuracyCase>& info) { return std::string(info.param.Name); });

// A start its record dates before its command began at once where the dating strays that far:
// counted at 0 ms; dated earlier, it cannot be measured, and the bench says so and goes on. The
// accuracy is the larger of what the dating is taken to hold and what the case's starts heard
// whole measured.
struct EarlyCase {
    const char* Name;
    qint64 DatedEarlyUs;    // by the sink's first frame, a rendering late; nothing heard
    qint64 MeasuredEarlyUs; // another start of the case, heard whole, that the sink's first frame
                            // dated this far before its onset; 0: none
    bool AtOnce;
};

void PrintTo(const EarlyCase& c, std::ostream* out) {
    *out << c.Name;
}

class StartJustBeforeItsCommand : public testing::TestWithParam<EarlyCase> {};

TEST_P(StartJustBeforeItsCommand, BeganAtOnceWithinTheDatingsAccuracy) {
    const EarlyCase& c = GetParam();
    const qint64 renderedUs = 1'000'000 - c.DatedEarlyUs - HeardSound::kRenderingNs / kUs;
    HeardSound early = HeardSound::Of(Spans{}, us({{900'000, 1'250'000}}), kPlayNs, kLengthNs);
    early.LengthNs = kLengthNs;
    early.HoldToRendered(us({{renderedUs, renderedUs + 150'000}}), kPlayNs, kLengthNs);
    EXPECT_EQ(early.DatedEarlyNs, c.DatedEarlyUs * kUs);

    HeardStarts starts;
    const std::optional<double> figure = starts.Add(early, kPlayNs, QStringLiteral("early"));
    if (c.MeasuredEarlyUs != 0) {
        // Rendered from the command on, heard whole from later than a rendering after it.
        const qint64 onsetUs = 1'002'000 + c.MeasuredEarlyUs;
        const qint64 endUs = onsetUs + 150'000;
        HeardSound whole =
            HeardSound::Of(us({{onsetUs, endUs}}), us({{900'000, onsetUs}, {endUs, 1'250'000}}),
                           kPlayNs, kLengthNs);
        whole.LengthNs = kLengthNs;
        whole.HoldToRendered(us({{1'000'000, 1'150'000}}), kPlayNs, kLengthNs);
        starts.Add(whole, kPlayNs, QStringLiteral("whole"));
    }
    EXPECT_EQ(starts.CannotMeasure(), c.AtOnce ? 0 : 1);
    const std::vector<double> figures = starts.Ms();
    EXPECT_EQ(std::count(figures.begin(), figures.end(), 0.0), c.AtOnce ? 1 : 0);
    EXPECT_EQ(starts.NotWhole(), 0);
    // Dated early by no more than the dating's accuracy before measuring: at once straight away.
    EXPECT_EQ(figure.has_value(), c.DatedEarlyUs * kUs <= HeardSound::kDatingAccuracyNs);
    if (!c.AtOnce) {
        EXPECT_TRUE(starts.CannotMeasureSaid().front().contains(QStringLiteral("cannot be told")));
        EXPECT_EQ(starts.WhyNotJudged(true), HeardStarts::kCannotMeasure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartJustBeforeItsCommand,
    testing::Values(EarlyCase{"ByAFifthOfAMillisecond", 200, 0, true},
                    EarlyCase{"ByJustUnderTheAccuracy", 2'900, 0, true},
                    EarlyCase{"ByTheAccuracy", 3'000, 0, true},
                    EarlyCase{"ByJustOverTheAccuracy", 3'100, 0, false},
                    EarlyCase{"ByEightMilliseconds", 8'000, 0, false},
                    EarlyCase{"WithinTheAccuracyMeasured", 3'500, 4'000, true},
                    EarlyCase{"BeyondTheAccuracyMeasured", 4'500, 4'000, false},
                    EarlyCase{"WithinTheAccuracyAStrayLessThanItLeaves", 2'000, 1'000, true}),
    [](const testing::TestParamInfo<EarlyCase>& info) { return std::string(info.param.Name); });

// From a suspended sink the monitor heard its end alone; its end less what the sink rendered
// falls 1 ms before the command: it began at once.
TEST(StartJustBeforeItsCommand, DatedFromItsEndBeganAtOnce) {
    HeardSound heard = HeardSound::Of(ms({{1008, 1149}}), kSuspended, kPlayNs, kLengthNs);
    heard.LengthNs = kLengthNs;
    heard.HoldToRendered(ms({{1001, 1151}}), kPlayNs, kLengthNs);
    EXPECT_EQ(heard.DatedBy, kFromEnd);
    EXPECT_EQ(heard.DatedEarlyNs, 1 * kMs);
    EXPECT_TRUE(heard.Measured());
    HeardStarts starts;
    EXPECT_EQ(starts.Add(heard, kPlayNs, QStringLiteral("round 1")), 0.0);
    EXPECT_EQ(starts.CannotMeasure(), 0);
    EXPECT_EQ(starts.NotWhole(), 0);
}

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
