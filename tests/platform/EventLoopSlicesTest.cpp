// A slice of work stops once its time is spent, whatever is left, and always makes progress.
#include "EventLoopSlices.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct BudgetCase {
    const char* Name;
    int StepsLeft;     // what the work has to do
    qint64 NsPerClock; // how far the clock moves at each look
    qint64 BudgetNs;
    int StepsTaken;
    bool MoreLeft;
};

void PrintTo(const BudgetCase& c, std::ostream* out) {
    *out << c.Name;
}

class SliceBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(SliceBudget, StepsUntilTheWorkIsDoneOrItsTimeIsSpent) {
    const BudgetCase& c = GetParam();
    qint64 now = 0;
    int taken = 0;
    const bool more = EventLoopSlices::StepWithin(
        [&] {
            ++taken;
            return taken < c.StepsLeft;
        },
        c.BudgetNs, [&] { return now += c.NsPerClock; });
    EXPECT_EQ(taken, c.StepsTaken);
    EXPECT_EQ(more, c.MoreLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliceBudget,
    testing::Values(BudgetCase{"AllDoneWellWithinItsTime", 4, 1, 250, 4, false},
                    BudgetCase{"StopsOnceItsTimeIsSpent", 100, 100, 250, 3, true},
                    // A machine so slow that one step outlasts the budget still moves on.
                    BudgetCase{"OneStepEvenWhenItOutlastsTheBudget", 100, 1000, 250, 1, true},
                    BudgetCase{"TheLastStepEndsTheWorkAsItsTimeRunsOut", 3, 100, 250, 3, false}),
    [](const testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.Name); });

} // namespace
