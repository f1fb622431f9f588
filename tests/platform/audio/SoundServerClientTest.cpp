#include "AudioTestHelpers.h"
#include "cSoundServerClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

constexpr auto kHeldFor = std::chrono::seconds(10);

// Whether or not a sound server answers, the client's thread runs what is posted to it.
struct ClientUnderTest {
    cSoundServerClient Client{[] {}, [](bool, const QString&) {}};
    ClientUnderTest() { Client.Start(); }
    ~ClientUnderTest() { Client.Stop(); }
};

// The client's thread holds its loop's lock while it runs posted work, as it does while it
// answers the server: a post from another thread that waited for that lock would wait for all of
// it, and a poster held off its CPU meanwhile would hold up the thread's next answer.
TEST(SoundServerClientTest, APostFromAnotherThreadDoesNotWaitForTheWorkTheClientThreadRuns) {
    ClientUnderTest under;
    std::promise<void> entered, release, secondRan;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> order;
    std::atomic<bool> firstDone{false};
    under.Client.Post([&] {
        order.push_back(1);
        entered.set_value();
        released.wait_for(kHeldFor);
        firstDone = true;
    });
    ASSERT_EQ(entered.get_future().wait_for(kHeldFor), std::future_status::ready);

    bool postedWhileBusy = false;
    std::thread poster([&] {
        under.Client.Post([&] {
            order.push_back(2);
            secondRan.set_value();
        });
        postedWhileBusy = !firstDone;
    });
    poster.join();
    release.set_value();

    EXPECT_TRUE(postedWhileBusy);
    ASSERT_EQ(secondRan.get_future().wait_for(kHeldFor), std::future_status::ready);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Many posts between two looks of the client's thread all run, once each, in the order posted.
TEST(SoundServerClientTest, EveryPostRunsOnceInTheOrderPosted) {
    constexpr int kPosts = 1000;
    ClientUnderTest under;
    std::vector<int> ran;
    std::promise<void> last;
    for (int n = 0; n < kPosts; ++n)
        under.Client.Post([&, n] {
            ran.push_back(n);
            if (n == kPosts - 1)
                last.set_value();
        });
    ASSERT_EQ(last.get_future().wait_for(kHeldFor), std::future_status::ready);
    ASSERT_EQ(int(ran.size()), kPosts);
    for (int n = 0; n < kPosts; ++n)
        EXPECT_EQ(ran[size_t(n)], n);
}

} // namespace
