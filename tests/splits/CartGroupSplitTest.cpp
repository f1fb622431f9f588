/*
 * Tests how cCartGroupSplit chooses its next cart. In-order mode steps on from the last played
 * item, wrapping around and restarting at 1 when that record is out of range. Random mode draws
 * from one shared sequence, which SetUp resets so draws can be predicted. A pick made by a random
 * cue is held and used once by the next play, and survives an emptied list.
 */
#include "cCartGroupSplit.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

constexpr int kInOrder = 0;
constexpr int kRandom = 1;

// Builds a group of count carts named 100, 200, and so on, with the last-played index stored as a
// 16-bit value.
cCartGroupSplit groupOf(int count, int lastPlayed = 0) {
    cCartGroupSplit group;
    QStringList carts;
    for (int i = 1; i <= count; ++i)
        carts.append(QString::number(100 * i));
    group.SetHDReferences(carts);
    group.SetLastItemPlayed(static_cast<std::int16_t>(lastPlayed));
    return group;
}

class CartGroupSplit : public testing::Test {
protected:
    // The random sequence is shared by every group, so resetting it here makes each test's draws
    // the same from run to run.
    void SetUp() override { cCartGroupSplit::ResetRandomSequence(); }
};

TEST_F(CartGroupSplit, InOrderWalksTheListAndWrapsAround) {
    const struct {
        int lastPlayed;
        int expected;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 1}, {7, 1}, {-4, 1}};
    for (const auto& c : cases) {
        cCartGroupSplit group = groupOf(3, c.lastPlayed);
        EXPECT_EQ(group.GetNextToCue(kInOrder), c.expected) << c.lastPlayed;
        EXPECT_EQ(group.GetNextToCue(kInOrder), c.expected) << "a cue stores nothing";
        EXPECT_EQ(group.GetNextToPlay(kInOrder), c.expected) << c.lastPlayed;
    }
}

// GetNextToPlay only reports the choice; the sequence moves on only when SetLastGroupItemPlayed
// records it, giving 1, 2, 3, 1, 2.
TEST_F(CartGroupSplit, InOrderAdvancesOnlyWhenAPlayIsRecorded) {
    cCartGroupSplit group = groupOf(3);
    QList<int> played;
    for (int i = 0; i < 5; ++i) {
        const std::int16_t next = group.GetNextToPlay(kInOrder);
        played.append(next);
        group.SetLastGroupItemPlayed(next);
    }
    EXPECT_EQ(played, (QList<int>{1, 2, 3, 1, 2}));
}

// An empty list yields 0 for both modes, yet the random pick made before survives and is the one
// played once the carts return.
TEST_F(CartGroupSplit, EmptyListGivesNothingAndKeepsAPendingPick) {
    cCartGroupSplit group = groupOf(5);
    const std::int16_t pick = group.GetNextToCue(kRandom);
    ASSERT_GE(pick, 1);
    const QStringList carts = group.HDReferences();
    group.SetHDReferences({});
    for (const int mode : {kInOrder, kRandom}) {
        EXPECT_EQ(group.GetNextToCue(mode), 0);
        EXPECT_EQ(group.GetNextToPlay(mode), 0);
    }
    group.SetHDReferences(carts);
    EXPECT_EQ(group.GetNextToPlay(kRandom), pick);
}

TEST_F(CartGroupSplit, RandomPlayUsesThePickOfTheCueOnce) {
    // The same start state gives the draws of two cues in a row.
    cCartGroupSplit reference = groupOf(100);
    const std::int16_t firstDraw = reference.GetNextToCue(kRandom);
    const std::int16_t secondDraw = reference.GetNextToCue(kRandom);
    // With 100 carts two equal draws are unlikely; this assert makes sure the test can tell the
    // two draws apart.
    ASSERT_NE(firstDraw, secondDraw);

    cCartGroupSplit::ResetRandomSequence();
    cCartGroupSplit group = groupOf(100);
    EXPECT_EQ(group.GetNextToCue(kRandom), firstDraw);
    EXPECT_EQ(group.GetNextToPlay(kRandom), firstDraw);
    EXPECT_EQ(group.GetNextToPlay(kRandom), secondDraw) << "no pick left: the play draws afresh";
}

TEST_F(CartGroupSplit, SecondCueReplacesThePick) {
    cCartGroupSplit reference = groupOf(100);
    reference.GetNextToCue(kRandom);
    const std::int16_t secondDraw = reference.GetNextToCue(kRandom);

    cCartGroupSplit::ResetRandomSequence();
    cCartGroupSplit group = groupOf(100);
    group.GetNextToCue(kRandom);
    group.GetNextToCue(kRandom);
    EXPECT_EQ(group.GetNextToPlay(kRandom), secondDraw);
}

TEST_F(CartGroupSplit, RandomPicksStayInRangeAndIgnoreLastPlayed) {
    cCartGroupSplit single = groupOf(1, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(single.GetNextToCue(kRandom), 1);

    cCartGroupSplit group = groupOf(4, 2);
    QSet<int> seen;
    for (int i = 0; i < 200; ++i) {
        const std::int16_t pick = group.GetNextToPlay(kRandom);
        ASSERT_GE(pick, 1);
        ASSERT_LE(pick, 4);
        seen.insert(pick);
    }
    EXPECT_EQ(seen.size(), 4);
}

TEST_F(CartGroupSplit, StalePickAfterTheListShrankIsDrawnAgain) {
    cCartGroupSplit group = groupOf(100);
    // The loop draws until the pick is above 2, so that it goes stale once the list shrinks to two
    // carts.
    std::int16_t pick = 0;
    while (pick <= 2)
        pick = group.GetNextToCue(kRandom);
    group.SetHDReferences({"1", "2"});
    const std::int16_t played = group.GetNextToPlay(kRandom);
    EXPECT_GE(played, 1);
    EXPECT_LE(played, 2);
}

TEST_F(CartGroupSplit, SequenceRepeatsAfterEveryStart) {
    auto draws = [] {
        cCartGroupSplit::ResetRandomSequence();
        cCartGroupSplit group = groupOf(50);
        QList<int> picks;
        for (int i = 0; i < 10; ++i)
            picks.append(group.GetNextToCue(kRandom));
        return picks;
    };
    EXPECT_EQ(draws(), draws());
}

} // namespace
