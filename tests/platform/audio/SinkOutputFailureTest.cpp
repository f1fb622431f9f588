#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "LogSink.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayers.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace PlayerCodes;

namespace {

// The sound server is gone before the play: the player does not hang in "playing" but goes on
// without sound to the end of its item, in time, and an error event and a debug line say why.
TEST(SinkOutputFailureTest, PlayersOfADeviceGoneBeforeThePlayGoOnSilently) {
    PrivateSoundServer server;
    if (!server.IsRunning() || QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no private sound server can run here";
    QStringList lines;
    LogSink::Install([&](const QString& text) { lines.append(text); }, {});
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0001", 0.3));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    server.Kill();

    ASSERT_TRUE(player.Play(carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000))
        << "status " << player.Status();
    const auto error = std::find_if(log.Entries().cbegin(), log.Entries().cend(),
                                    [](const auto& entry) { return entry.Code == kEventError; });
    ASSERT_NE(error, log.Entries().cend());
    EXPECT_EQ(error->Value2, float(kErrorOutputFailed));
    EXPECT_EQ(error->Reference, "0001");
    EXPECT_TRUE(error->Text.contains("without sound")) << error->Text.toStdString();
    EXPECT_EQ(log.Codes().last(), kEventEmpty);
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 0.3, 0.01);
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return line.startsWith("Audio output") && line.contains("without sound");
    })) << lines.join('\n').toStdString();

    // The next play on that device says so too.
    log.Clear();
    ASSERT_TRUE(player.Play(carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000));
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventPlaying, kEventError, kEventExtroReached, kEventEmpty}));
    players.Close();
    LogSink::Install({}, {});
}

// The sound server goes away while a player plays: it plays to its end in time on the silent
// output and hears why.
TEST(SinkOutputFailureTest, PlayersOfADeviceThatStopsGoOnSilently) {
    PrivateSoundServer server;
    if (!server.IsRunning() || QMediaDevices::audioOutputs().isEmpty())
        GTEST_SKIP() << "no private sound server can run here";
    QStringList lines;
    LogSink::Install([&](const QString& text) { lines.append(text); }, {});
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0002", 1.0));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    ASSERT_TRUE(player.Play(carts.Store().GetItem("0002"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Position() >= 0.2f; }, 10000));
    server.Kill();

    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000))
        << "status " << player.Status();
    const auto error = std::find_if(log.Entries().cbegin(), log.Entries().cend(),
                                    [](const auto& entry) { return entry.Code == kEventError; });
    ASSERT_NE(error, log.Entries().cend());
    EXPECT_EQ(error->Value2, float(kErrorOutputFailed));
    EXPECT_EQ(error->Reference, "0002");
    EXPECT_EQ(log.Codes().last(), kEventEmpty);
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 1.0, 0.01);
    EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        // "stopped" when the test has its process to itself; after the other test in the same
        // process, Qt's sound layer still holds the dead server and the device cannot start.
        return line.startsWith("Audio output") &&
               (line.contains("stopped") || line.contains("could not start"));
    })) << lines.join('\n').toStdString();
    players.Close();
    LogSink::Install({}, {});
}

} // namespace
