/*
 * Tests cWhenCartsAnswer, which holds back work handed to it until a cart store answers. The
 * fixture writes a one-cart catalogue and starts a read-ahead. It waits until HeldCatalogueText
 * holds that read, and only then builds the store. Each test therefore decides when the text
 * arrives by calling Go.
 */
#include "HeldCatalogueText.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCartListingSignal.h"
#include "cCartStore.h"
#include "cWhenCartsAnswer.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A store whose first read is held before it has its text.
class StoreBeingRead : public testing::Test {
protected:
    void SetUp() override {
        TestFiles::write(folder() + "/Carts.ini", "[0100]\r\nTitle=Jingle\r\n");
        TestFiles::waitUntilSettled(folder() + "/Carts.ini");
        cCartStore::ReadAheadIn(folder());
        text.WaitUntilHeld();
        store = std::make_unique<cCartStore>(folder());
    }
    // Releases the held read for tests that never call Go themselves.
    void TearDown() override { text.Go(); }
    static QString folder() { return TestEnvironment::dataRoot() + "/Carts"; }
    std::function<void()> adds(int step) {
        return [this, step] { done.push_back(step); };
    }

    HeldCatalogueText text;
    std::unique_ptr<cCartStore> store;
    cWhenCartsAnswer whenCartsAnswer;
    std::vector<int> done;
};

TEST_F(StoreBeingRead, WorkWaitsForTheTextAndRunsInTheOrderGiven) {
    whenCartsAnswer.Run(store.get(), adds(1));
    whenCartsAnswer.Run(store.get(), adds(2));
    // Pending events alone must not run the work while the text is still held.
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.empty());

    text.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 5000));
    EXPECT_EQ(done, std::vector<int>({1, 2}));
    whenCartsAnswer.Run(store.get(), adds(3));
    // No events are processed between Run and this check, so the third step must run inside Run.
    EXPECT_EQ(done, std::vector<int>({1, 2, 3})) << "at once once the store answers";
}

TEST_F(StoreBeingRead, DroppedWorkNeverRuns) {
    whenCartsAnswer.Run(store.get(), adds(1));
    whenCartsAnswer.Drop();
    QSignalSpy answering(store->ListingSignal(), &cCartListingSignal::AnswersAtOnce);
    text.Go();
    // Waiting for AnswersAtOnce shows that the store has answered before the check that the
    // dropped work stayed unrun.
    ASSERT_TRUE(answering.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.empty());
}

TEST(WhenCartsAnswer, WithoutAStoreWorkRunsAtOnce) {
    cWhenCartsAnswer whenCartsAnswer;
    int runs = 0;
    whenCartsAnswer.Run(nullptr, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace
