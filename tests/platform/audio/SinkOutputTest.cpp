#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayers.h"

#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

using namespace PlayerCodes;

namespace {

TEST(SinkOutputTest, PlaysOneItemToTheEndThroughTheSoundDevice) {
    PrivateSoundServer server;
    if (QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no sound server";
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0001", 0.5));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);

    ASSERT_TRUE(player.Play(carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000));
    EXPECT_EQ(log.Codes(), (QList<int>{kEventPlaying, kEventExtroReached, kEventEmpty}));
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 0.5, 0.01);
    EXPECT_GE(log.Count(kEventTimeReport), 3);
    players.Close();
}

} // namespace
