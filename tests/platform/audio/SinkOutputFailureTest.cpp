#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "LogSink.h"
#include "PlayerCodes.h"
#include "PrivateSoundServer.h"
#include "cPlayers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace PlayerCodes;

namespace {

// A private sound server that the test can take away, and the debug lines written meanwhile.
class SinkOutputFailureTest : public testing::Test {
protected:
    void SetUp() override {
        if (!m_server.IsRunning() || SoundServerQuery::List().All.isEmpty())
            GTEST_SKIP() << "no private sound server can run here";
        LogSink::Install([this](const QString& text) { m_lines.append(text); }, {});
    }
    void TearDown() override { LogSink::Install({}, {}); }

    // The player's first error event says its device failed, names the cart it played and,
    // where given, holds text.
    static void ExpectOutputFailedEvent(const PlayerEventLog& log, const QString& cart,
                                        const QString& text = {}) {
        const auto error =
            std::find_if(log.Entries().cbegin(), log.Entries().cend(),
                         [](const auto& entry) { return entry.Code == kEventError; });
        ASSERT_NE(error, log.Entries().cend());
        EXPECT_EQ(error->Value2, float(kErrorOutputFailed));
        EXPECT_EQ(error->Reference, cart);
        if (!text.isEmpty()) {
            EXPECT_TRUE(error->Text.contains(text)) << error->Text.toStdString();
        }
    }
    // A debug line about the device contains one of texts.
    void ExpectOutputLine(const QStringList& texts) const {
        EXPECT_TRUE(std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const QString& line) {
            return line.startsWith("Audio output") &&
                   std::any_of(texts.cbegin(), texts.cend(),
                               [&](const QString& text) { return line.contains(text); });
        })) << m_lines.join('\n').toStdString();
    }

    PrivateSoundServer m_server;
    QStringList m_lines;
    TemporaryCartStore m_carts;
};

// The sound server is gone before the play: the player does not hang in "playing" but goes on
// without sound to the end of its item, in time, and an error event and a debug line say why.
TEST_F(SinkOutputFailureTest, PlayersOfADeviceGoneBeforeThePlayGoOnSilently) {
    ASSERT_TRUE(m_carts.AddCart("0001", 0.3));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    m_server.Kill();

    ASSERT_TRUE(player.Play(m_carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000))
        << "status " << player.Status();
    ASSERT_NO_FATAL_FAILURE(ExpectOutputFailedEvent(log, "0001", "without sound"));
    EXPECT_EQ(log.Codes().last(), kEventEmpty);
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 0.3, 0.01);
    ExpectOutputLine({"without sound"});

    // The next play on that device says so too.
    log.Clear();
    ASSERT_TRUE(player.Play(m_carts.Store().GetItem("0001"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000));
    EXPECT_EQ(log.Codes(),
              (QList<int>{kEventPlaying, kEventError, kEventExtroReached, kEventEmpty}));
    players.Close();
}

// The sound server goes away while a player plays: it plays to its end in time on the silent
// output and hears why.
TEST_F(SinkOutputFailureTest, PlayersOfADeviceThatStopsGoOnSilently) {
    ASSERT_TRUE(m_carts.AddCart("0002", 1.0));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    ASSERT_TRUE(player.Play(m_carts.Store().GetItem("0002"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Position() >= 0.2f; }, 10000));
    m_server.Kill();

    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 10000))
        << "status " << player.Status();
    ASSERT_NO_FATAL_FAILURE(ExpectOutputFailedEvent(log, "0002"));
    EXPECT_EQ(log.Codes().last(), kEventEmpty);
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 1.0, 0.01);
    // "stopped" when the test has its process to itself; after the other test in the same
    // process, Qt's sound layer still holds the dead server and the device cannot start.
    ExpectOutputLine({"stopped", "could not start"});
    players.Close();
}

// The device stops taking audio while a player plays, with the server still there (here the
// sink is suspended under it): the player does not hang in "playing" but goes on without sound
// to the end of its item, and hears why.
TEST_F(SinkOutputFailureTest, PlayersOfADeviceThatTakesNoMoreAudioGoOnSilently) {
    ASSERT_TRUE(m_carts.AddCart("0003", 1.0));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    ASSERT_TRUE(player.Play(m_carts.Store().GetItem("0003"), true));
    ASSERT_TRUE(WaitUntil([&] { return player.Position() >= 0.3f; }, 10000));
    ASSERT_TRUE(SinkControl::Suspend(true));

    ASSERT_TRUE(WaitUntil([&] { return player.Status() == kStatusEmpty; }, 20000))
        << "status " << player.Status();
    ASSERT_NO_FATAL_FAILURE(ExpectOutputFailedEvent(log, "0003", "took no audio"));
    EXPECT_EQ(log.Codes().last(), kEventEmpty);
    EXPECT_NEAR(player.LastPlayLogEntry()->SecondsPlayed(), 1.0, 0.01);
    ExpectOutputLine({"stopped"});
    players.Close();
}

// Both players of a device play when its server goes away: each player hears why, the user is
// told once, and a later play on the device tells its player again but not the user.
TEST_F(SinkOutputFailureTest, AFailedDeviceIsReportedOnceWhateverItsPlayers) {
    ASSERT_TRUE(m_carts.AddCart("0003", 1.0));
    QStringList reported;
    LogSink::Install([this](const QString& text) { m_lines.append(text); },
                     [&](const QString& action, const QString& description) {
                         reported.append(action + ": " + description);
                     });
    cPlayers players(2, cAudioEngine::OutputMode::Device);
    players.SetShowErrors(true);
    PlayerEventLog log(players);
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(players.Player(n)->Play(m_carts.Store().GetItem("0003"), true));
    ASSERT_TRUE(WaitUntil([&] { return players.Player(2)->Position() >= 0.2f; }, 10000));
    // After another test in this process the device may not even start: one failure either way.
    m_server.Kill();

    const auto bothEmpty = [&] {
        return players.Player(1)->Status() == kStatusEmpty &&
               players.Player(2)->Status() == kStatusEmpty;
    };
    ASSERT_TRUE(WaitUntil(bothEmpty, 10000));
    for (int n = 1; n <= 2; ++n)
        EXPECT_TRUE(log.Codes(n).contains(kEventError)) << "player " << n << " was not told";
    EXPECT_EQ(reported.size(), 1) << reported.join('\n').toStdString();
    EXPECT_TRUE(players.Engine()->HasFailedOutput());

    ASSERT_TRUE(players.Player(1)->Play(m_carts.Store().GetItem("0003"), true));
    ASSERT_TRUE(WaitUntil(bothEmpty, 10000));
    EXPECT_EQ(reported.size(), 1) << "one failure, one message";
    players.Close();
}

} // namespace
