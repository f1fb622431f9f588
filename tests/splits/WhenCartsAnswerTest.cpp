#include "HeldCatalogueText.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cCartListingSignal.h"
#include "cCartStore.h"
#include "cWhenCartsAnswer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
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
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.empty());

    text.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 5000));
    EXPECT_EQ(done, std::vector<int>({1, 2}));
    whenCartsAnswer.Run(store.get(), adds(3));
    EXPECT_EQ(done, std::vector<int>({1, 2, 3})) << "at once once the store answers";
}

// The work that waited runs a turn of the event loop at a time, so that what reaches the loop
// meanwhile (a link's question) is taken between them; work given between them waits behind
// the work still waiting, and work given by a work runs at once.
TEST_F(StoreBeingRead, WaitingWorkRunsATurnAtATime) {
    whenCartsAnswer.Run(store.get(), [this] {
        done.push_back(1);
        QMetaObject::invokeMethod(
            &whenCartsAnswer,
            [this] {
                done.push_back(10);
                whenCartsAnswer.Run(store.get(), adds(20));
            },
            Qt::QueuedConnection);
    });
    whenCartsAnswer.Run(store.get(), [this] {
        done.push_back(2);
        whenCartsAnswer.Run(store.get(), adds(21));
    });
    whenCartsAnswer.Run(store.get(), adds(3));
    text.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 6; }, 5000));
    EXPECT_EQ(done, std::vector<int>({1, 10, 2, 21, 3, 20}));
    EXPECT_FALSE(whenCartsAnswer.Waits(store.get()));
}

// A drop between the turns ends the work still waiting.
TEST_F(StoreBeingRead, ADropBetweenTheTurnsEndsTheRest) {
    whenCartsAnswer.Run(store.get(), [this] {
        done.push_back(1);
        QMetaObject::invokeMethod(
            &whenCartsAnswer, [this] { whenCartsAnswer.Drop(); }, Qt::QueuedConnection);
    });
    whenCartsAnswer.Run(store.get(), adds(2));
    text.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !done.empty(); }, 5000));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(done, std::vector<int>({1}));
    whenCartsAnswer.Run(store.get(), adds(3));
    EXPECT_EQ(done, std::vector<int>({1, 3}));
}

TEST_F(StoreBeingRead, DroppedWorkNeverRuns) {
    whenCartsAnswer.Run(store.get(), adds(1));
    whenCartsAnswer.Drop();
    QSignalSpy answering(store->ListingSignal(), &cCartListingSignal::AnswersAtOnce);
    text.Go();
    ASSERT_TRUE(answering.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(done.empty());
}

// The store answers on the read's thread before its signal reaches this one: work given in
// between still waits behind the work before it.
TEST_F(StoreBeingRead, WorkGivenOnceTheStoreAnswersWaitsBehindWorkNotYetRun) {
    whenCartsAnswer.Run(store.get(), adds(1));
    text.Go();
    const QDeadlineTimer deadline(5000);
    while (!store->AnswersAtOnce() && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(store->AnswersAtOnce());
    EXPECT_TRUE(whenCartsAnswer.Waits(store.get()));
    whenCartsAnswer.Run(store.get(), adds(2));
    EXPECT_TRUE(done.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 2; }, 5000));
    EXPECT_EQ(done, std::vector<int>({1, 2}));
    EXPECT_FALSE(whenCartsAnswer.Waits(store.get()));
}

// Waiting work that gives work of its own (a start-up cue that plays) has it run at once, not
// behind the work still waiting; work that drops the rest (an unload) leaves it unrun.
TEST_F(StoreBeingRead, WorkGivenByWaitingWorkRunsAtOnceAndADropEndsTheRest) {
    whenCartsAnswer.Run(store.get(), [this] {
        done.push_back(1);
        whenCartsAnswer.Run(store.get(), adds(2));
    });
    whenCartsAnswer.Run(store.get(), [this] {
        done.push_back(3);
        whenCartsAnswer.Drop();
    });
    whenCartsAnswer.Run(store.get(), adds(4));
    text.Go();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.size() == 3; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(done, std::vector<int>({1, 2, 3}));
}

// Once dropped, nothing waits any more: the program is letting the store go.
TEST_F(StoreBeingRead, AfterADropWorkRunsAsItIsGiven) {
    whenCartsAnswer.Drop();
    EXPECT_FALSE(whenCartsAnswer.Waits(store.get()));
    whenCartsAnswer.Run(store.get(), adds(1));
    EXPECT_EQ(done, std::vector<int>({1}));
}

TEST(WhenCartsAnswer, WithoutAStoreWorkRunsAtOnce) {
    cWhenCartsAnswer whenCartsAnswer;
    int runs = 0;
    whenCartsAnswer.Run(nullptr, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

} // namespace
