#include "WarmHeap.h"
#include "EventLoopWait.h"
#include "SanitizerBuild.h"
#include "ThreadPageFaults.h"

#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t kReserve = 16u << 20;
// A few pages for the test's own vectors and the allocator's bookkeeping.
constexpr long kFewFaults = 64;

struct Freer {
    void operator()(char* block) const { std::free(block); }
};
using Block = std::unique_ptr<char, Freer>;

// Blocks of the size, written end to end as a program fills what it allocates, up to bytes.
std::vector<Block> fill(std::size_t blockSize, std::size_t bytes) {
    std::vector<Block> blocks;
    blocks.reserve(bytes / blockSize);
    for (std::size_t total = 0; total < bytes; total += blockSize) {
        blocks.emplace_back(static_cast<char*>(std::malloc(blockSize)));
        for (std::size_t at = 0; at < blockSize; at += 64)
            blocks.back().get()[at] = 1;
    }
    return blocks;
}

struct FillCase {
    const char* name;
    std::size_t blockSize;
};

// The reserve as the programs make it, a slice at a time once their window is shown.
class WarmHeapFill : public testing::TestWithParam<FillCase> {
protected:
    static void SetUpTestSuite() {
        if (SanitizerBuild::kActive)
            return;
        bool done = false;
        WarmHeap::ReserveInSlices(kReserve, [&] { done = true; });
        // Not qWaitFor: it sleeps between its looks, and so between the slices.
        s_reserved = RunEventLoopUntil([&] { return done; }, 10000);
    }
    // Checked here, not in the suite's set-up, where a failure is reported as the tests skipped.
    void SetUp() override {
        if (SanitizerBuild::kActive)
            GTEST_SKIP() << SanitizerBuild::kAllocator;
        ASSERT_TRUE(s_reserved) << "the reserve was not made within 10 s";
    }

private:
    static inline bool s_reserved = false;
};

// Without the reserve each would take a fresh page every 4 KiB: a thousand or more faults.
TEST_P(WarmHeapFill, TakesNoFreshPagesWithinTheReserveAndKeepsWhatIsFreed) {
    long before = ThreadMinorFaults();
    fill(GetParam().blockSize, kReserve / 2);
    EXPECT_LT(ThreadMinorFaults() - before, kFewFaults) << "first fill";
    before = ThreadMinorFaults();
    fill(GetParam().blockSize, kReserve / 2);
    EXPECT_LT(ThreadMinorFaults() - before, kFewFaults) << "after the first was freed";
}

INSTANTIATE_TEST_SUITE_P(Cases, WarmHeapFill,
                         testing::Values(FillCase{"LogItems", 240}, FillCase{"Lines", 4096},
                                         FillCase{"WholeLogs", 2u << 20}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                             return info.param.name;
                         });

// Other events run between the slices: the loop is never held for the whole reserve.
TEST(WarmHeapSlices, LeaveTheEventLoopFreeBetweenThem) {
    bool done = false;
    int turnsBetween = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] {
        if (!done)
            ++turnsBetween;
    });
    other.start(0);
    WarmHeap::ReserveInSlices(kReserve, [&] { done = true; });
    // A slice touches a page at least at each turn of the loop, so the reserve is done within
    // as many turns as it has pages, however slowly a loaded or sanitized build turns them.
    const int pages = int(kReserve / std::size_t(sysconf(_SC_PAGESIZE)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done || turnsBetween > 2 * pages; }, 300000));
    ASSERT_TRUE(done) << "not done after " << turnsBetween << " turns";
    EXPECT_GE(turnsBetween, int(kReserve / WarmHeap::kSliceBytes) - 1);
}

} // namespace
