// A bench of heard starts goes on past a case whose starts it could not all judge, judges each case
// on the starts it could, and ends with a miss anywhere as a miss, else with the cases it could not
// judge, or the reason it stopped, as cannot measure.
#include "UnjudgedCases.h"
#include "HeardStarts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace {

constexpr qint64 kMs = 1'000'000;
constexpr qint64 kCommandNs = 1000 * kMs;
constexpr qint64 kLengthNs = 150 * kMs;
constexpr double kGoalMs = 10.0;

// A start as a bench meets it: heard whole this many ms after its command, or not judged.
struct Start {
    enum class Kind {
        Heard,
        DatedEarly,    // the sink's record puts it 8 ms before its command
        RecordNotRead, // heard whole, but the sink's record was not read up to it in time
    };
    Kind Is = Kind::Heard;
    double Ms = 0.0;
};

constexpr Start kDatedEarly{Start::Kind::DatedEarly};

Start heardAfter(double ms) {
    return {Start::Kind::Heard, ms};
}

HeardSound heardSound(const Start& start) {
    HeardSound heard;
    heard.LengthNs = kLengthNs;
    heard.Whole = true;
    heard.SinkRendered = start.Is == Start::Kind::RecordNotRead ? HeardSound::Rendered::NotRead
                                                                : HeardSound::Rendered::Whole;
    if (start.Is == Start::Kind::DatedEarly) {
        heard.OnsetNs = kCommandNs;
        heard.OnsetUnknown = true;
        heard.DatedEarlyNs = 8 * kMs;
    } else {
        heard.OnsetNs = kCommandNs + qint64(start.Ms * double(kMs));
    }
    heard.EndNs = heard.OnsetNs + kLengthNs;
    heard.RenderedOnsetNs = heard.OnsetNs;
    heard.RenderedNs = kLengthNs;
    return heard;
}

struct CaseOfStarts {
    const char* Name;
    std::vector<Start> Starts;
};

struct RunCase {
    const char* Name;
    std::vector<CaseOfStarts> Cases;
    const char* StoppedBecause; // after the cases, why the run could not go on
    int Status;
    QStringList Unjudged;
    std::vector<bool> NotMissed; // each case's goal
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.Name;
}

class UnjudgedCasesOfARun : public testing::TestWithParam<RunCase> {};

// As the benches do: each case's starts noted where they could not all be judged, and held to the
// goal (a start heard, every start heard whole, median and max <= 10 ms) on the rest.
TEST_P(UnjudgedCasesOfARun, MissAnywhereIsAMissElseAnUnjudgedCaseCannotMeasure) {
    const RunCase& c = GetParam();
    UnjudgedCases unjudged;
    bool met = true;
    std::vector<bool> notMissed;
    for (const CaseOfStarts& ofCase : c.Cases) {
        HeardStarts starts;
        for (const Start& start : ofCase.Starts)
            starts.Add(heardSound(start), kCommandNs, QStringLiteral("start"));
        unjudged.Note(QString::fromLatin1(ofCase.Name), starts, true, "  ");
        const BenchSupport::Spread spread = BenchSupport::spreadOf(starts.Ms());
        notMissed.push_back(UnjudgedCases::Goal(starts,
                                                !starts.Ms().empty() && starts.NotWhole() == 0 &&
                                                    spread.Median <= kGoalMs &&
                                                    spread.Max <= kGoalMs,
                                                "median and max <= 10 ms"));
        met = notMissed.back() && met;
    }
    EXPECT_EQ(notMissed, c.NotMissed);
    EXPECT_EQ(unjudged.Said(), c.Unjudged);
    EXPECT_EQ(unjudged.Status(met, c.StoppedBecause), c.Status);
}

const QString kA1 = QStringLiteral("a (1 of its starts)");

INSTANTIATE_TEST_SUITE_P(
    Cases, UnjudgedCasesOfARun,
    testing::Values(RunCase{"EveryCaseJudgedAndMet",
                            {{"a", {heardAfter(3), heardAfter(4)}}, {"b", {heardAfter(2)}}},
                            nullptr,
                            0,
                            {},
                            {true, true}},
                    RunCase{"AStartDatedEarlyLeavesItsCaseUnjudgedAndTheRunGoesOn",
                            {{"a", {heardAfter(3), kDatedEarly, heardAfter(5)}},
                             {"b", {heardAfter(2)}}},
                            nullptr,
                            BenchSupport::kCannotMeasure,
                            {kA1},
                            {true, true}},
                    RunCase{"AStartNotHeldToTheSinksRecordLeavesItsCaseUnjudged",
                            {{"a", {heardAfter(3), {Start::Kind::RecordNotRead, 4}}}},
                            nullptr,
                            BenchSupport::kCannotMeasure,
                            {kA1},
                            {true}},
                    RunCase{"AMissInALaterCaseIsAMissThoughAnEarlierCouldNotBeJudged",
                            {{"a", {heardAfter(3), kDatedEarly}}, {"b", {heardAfter(40)}}},
                            nullptr,
                            BenchSupport::kGoalsMissed,
                            {kA1},
                            {true, false}},
                    RunCase{"TheStartsJudgedOfAnUnjudgedCaseMissItsGoal",
                            {{"a", {kDatedEarly, heardAfter(40)}}},
                            nullptr,
                            BenchSupport::kGoalsMissed,
                            {kA1},
                            {false}},
                    RunCase{"ACaseNoneOfWhoseStartsCouldBeJudgedIsNeitherMetNorMissed",
                            {{"a", {kDatedEarly, kDatedEarly}}, {"b", {heardAfter(2)}}},
                            nullptr,
                            BenchSupport::kCannotMeasure,
                            {QStringLiteral("a (2 of its starts)")},
                            {true, true}},
                    RunCase{"ARunStoppedAfterItsCasesMetCannotMeasure",
                            {{"a", {heardAfter(3)}}},
                            "a long play did not end",
                            BenchSupport::kCannotMeasure,
                            {},
                            {true}},
                    RunCase{"ARunStoppedAfterAMissIsAMiss",
                            {{"a", {heardAfter(3), kDatedEarly}}, {"b", {heardAfter(40)}}},
                            "a long play did not end",
                            BenchSupport::kGoalsMissed,
                            {kA1},
                            {true, false}}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.Name); });

} // namespace
