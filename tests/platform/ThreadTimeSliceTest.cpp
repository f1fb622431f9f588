/*
 * Checks ThreadTimeSlice, which puts the calling thread on the short slice kShort and back on the
 * kernel's own. SetShort gives std::nullopt when it succeeds. Each change is made on a thread of
 * its own, so the test's thread keeps its settings, and the slice tests are skipped where Current
 * reports no slice.
 */
#include "ThreadTimeSlice.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Runs what is given on a thread of its own, so that the test's thread keeps its slice and nice.
void onThread(const std::function<void()>& run) {
    // join waits for every check in run to finish before the test goes on.
    std::thread thread(run);
    thread.join();
}

// A slice of zero or less is taken to mean the kernel reports none.
bool kernelKeepsSlices() {
    return ThreadTimeSlice::Current() > 0ns;
}

} // namespace

TEST(ThreadTimeSlice, AThreadGoesOnTheShortSliceAndBackOnTheKernelsOwn) {
    if (!kernelKeepsSlices())
        GTEST_SKIP() << "this kernel reports no time slice per thread";
    onThread([] {
        const std::chrono::nanoseconds own = ThreadTimeSlice::Current();
        // If the thread already had kShort, the test could not tell that SetShort changed
        // anything.
        ASSERT_NE(own, std::chrono::nanoseconds(ThreadTimeSlice::kShort));
        EXPECT_EQ(ThreadTimeSlice::SetShort(true), std::nullopt);
        EXPECT_EQ(ThreadTimeSlice::Current(), std::chrono::nanoseconds(ThreadTimeSlice::kShort));
        EXPECT_EQ(ThreadTimeSlice::SetShort(false), std::nullopt);
        // Going back restores the slice read before the change, not a fixed value.
        EXPECT_EQ(ThreadTimeSlice::Current(), own);
    });
}

TEST(ThreadTimeSlice, OnlyTheCallingThreadChanges) {
    if (!kernelKeepsSlices())
        GTEST_SKIP() << "this kernel reports no time slice per thread";
    const std::chrono::nanoseconds mine = ThreadTimeSlice::Current();
    // An ASSERT inside the lambda only leaves the lambda; the check below still runs.
    onThread([] { ASSERT_EQ(ThreadTimeSlice::SetShort(true), std::nullopt); });
    EXPECT_EQ(ThreadTimeSlice::Current(), mine);
}

// This test has no skip, so SetShort is expected to succeed even where no slice is reported.
TEST(ThreadTimeSlice, TheThreadsNiceValueStaysAsItWas) {
    onThread([] {
        // A thread's own nice value: the process's others keep theirs.
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 7), 0);
        EXPECT_EQ(ThreadTimeSlice::SetShort(true), std::nullopt);
        // Nice value 7 must survive the change to the short slice and the change back.
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 7);
        EXPECT_EQ(ThreadTimeSlice::SetShort(false), std::nullopt);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 7);
    });
}
