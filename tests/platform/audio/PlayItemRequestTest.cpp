/*
 * Tests cPlayers::PlayItemRequest on four silent-output players loaded with three 5-second carts.
 * A request with bounds 0,0 plays at once in player 4 while the others stay empty, and its playing
 * event carries a zero second float. A later request reuses that player unless a direct Play has
 * loaded it since, in which case player 3 is chosen instead. Bounds 1,2 restrict the choice, and a
 * request fails when both of those players are busy or when the item is null.
 */
#include "AudioTestFiles.h"
#include "Clock.h"
#include "PlayerCodes.h"
#include "cPlayers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

// A preview request plays in a player that the splits (which take the lowest) leave alone.
class PlayItemRequestTest : public testing::Test {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        Clock::setManual(QDateTime(QDate(2024, 3, 1), QTime(6, 0)));
        ASSERT_TRUE(carts.AddCart("1001", 5.0, "One"));
        ASSERT_TRUE(carts.AddCart("1002", 5.0, "Two"));
        ASSERT_TRUE(carts.AddCart("1003", 5.0, "Three"));
    }
    HDItemPtr item(const QString& reference) { return carts.Store().GetItem(reference); }
    int status(int player) const { return players.Player(player)->Status(); }

    TemporaryCartStore carts;
    cPlayers players{4, cAudioEngine::OutputMode::Silent};
};

TEST_F(PlayItemRequestTest, PlaysAtOnceInTheHighestEmptyPlayerWithoutItsItemActions) {
    QSignalSpy events(&players, &IPlayers::PlayerEvent);
    ASSERT_TRUE(players.PlayItemRequest(item("1001"), 0, 0));
    EXPECT_EQ(status(4), kStatusPlaying);
    for (int player = 1; player <= 3; ++player)
        EXPECT_EQ(status(player), kStatusEmpty) << player;
    bool started = false;
    for (const QList<QVariant>& event : events) {
        // Event fields are the player number, the event code, then the signal's remaining
        // arguments; index 4 is the second float.
        if (event[0].toInt() == 4 && event[1].toInt() == kEventPlaying) {
            started = true;
            EXPECT_EQ(event[4].toFloat(), 0.0f) << "no item actions for a preview";
        }
    }
    EXPECT_TRUE(started);
}

TEST_F(PlayItemRequestTest, TheNextRequestReplacesThePreviousOneInItsPlayer) {
    ASSERT_TRUE(players.PlayItemRequest(item("1001"), 0, 0));
    ASSERT_TRUE(players.PlayItemRequest(item("1002"), 0, 0));
    EXPECT_EQ(players.Player(4)->CurrentItemReference(), "1002");
    EXPECT_EQ(status(3), kStatusEmpty);
}

TEST_F(PlayItemRequestTest, APlayerTakenOverSinceIsLeftToItsNewUser) {
    ASSERT_TRUE(players.PlayItemRequest(item("1001"), 0, 0));
    // Someone else loads player 4 with another cart.
    ASSERT_TRUE(players.Player(4)->Play(item("1003"), true));
    // Player 4 now holds a direct Play, so the request must fall to the next empty player, 3.
    ASSERT_TRUE(players.PlayItemRequest(item("1002"), 0, 0));
    EXPECT_EQ(players.Player(4)->CurrentItemReference(), "1003");
    EXPECT_EQ(players.Player(3)->CurrentItemReference(), "1002");
}

TEST_F(PlayItemRequestTest, BoundsAndBusyPlayersLimitTheChoice) {
    ASSERT_TRUE(players.PlayItemRequest(item("1001"), 1, 2));
    EXPECT_EQ(status(2), kStatusPlaying);
    ASSERT_TRUE(players.Player(1)->Play(item("1002"), true));
    ASSERT_TRUE(players.Player(2)->Play(item("1003"), true));
    // Both players within bounds 1..2 were taken by plain Play calls, leaving the request no
    // player.
    EXPECT_FALSE(players.PlayItemRequest(item("1001"), 1, 2)) << "both players are busy";
    EXPECT_FALSE(players.PlayItemRequest(nullptr, 0, 0));
}

} // namespace
