#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "PlayerCodes.h"
#include "SoundServerSuite.h"
#include "cPlayerStream.h"
#include "cPlayers.h"
#include "cSinkOutput.h"
#include "cSoundServerClient.h"
#include "cStreamMixer.h"

#include <QAudioDevice>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

using namespace PlayerCodes;

namespace {

// The sound device of a private sound server.
class SinkOutputTest : public SoundServerSuite {};

TEST_F(SinkOutputTest, PlaysOneItemToTheEndThroughTheSoundDevice) {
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

// A break after a pause starts the device from suspended. Every such start must begin: its
// first sample is mixed at once, and the device goes on to take the audio that follows (the
// first write holds only what the device queues, so the player gets past it only when the
// device plays).
TEST_F(SinkOutputTest, EveryStartAfterThePauseThatSuspendsTheDeviceBegins) {
    constexpr int kStarts = 200;
    constexpr float kPlayedSeconds = 0.2f;
    TemporaryCartStore carts;
    ASSERT_TRUE(carts.AddCart("0001", 1.0));
    cPlayers players(1, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    PlayerEventLog log(players);
    IPlayer& player = *players.Player(1);
    const cPlayerStream& stream = *players.Engine()->Stream(1);

    QStringList stuck;
    for (int round = 0; round < kStarts; ++round) {
        player.Cue(carts.Store().GetItem("0001"), false);
        ASSERT_TRUE(WaitUntil([&] { return stream.IsReady(); }, 10000)) << "round " << round;
        ASSERT_TRUE(PrivateSoundServer::WaitUntilSuspended()) << "round " << round;
        ASSERT_TRUE(player.Play(nullptr, false));
        const bool began = WaitUntil(
            [&] { return stream.StartedAtNs() != 0 && player.Position() >= kPlayedSeconds; }, 5000);
        if (!began)
            stuck << QStringLiteral("round %1: %2 mixed, at %3 s, the sink %4")
                         .arg(round)
                         .arg(stream.StartedAtNs() != 0 ? "first sample" : "nothing")
                         .arg(double(player.Position()))
                         .arg(SinkControl::State());
        player.CloseItem(0.0f);
    }
    EXPECT_TRUE(stuck.isEmpty()) << stuck.size() << " of " << kStarts << " did not begin:\n"
                                 << stuck.join('\n').toStdString();
    // The device never failed over to the silent output meanwhile.
    EXPECT_EQ(log.Count(kEventError), 0);
    players.Close();
}

// A start from rest goes to the server in one write with all it waited for: the queue the device
// takes at once and the request after it. Written in two, the start breaks wherever the thread
// that feeds the device is held past the server's next request.
TEST_F(SinkOutputTest, AStartsFirstWriteHoldsAllTheAudioItWaitedFor) {
    constexpr int kRate = cAudioEngine::kSampleRate;
    constexpr qint64 kStartFrames = qint64(cSinkOutput::kStartAheadUs) * kRate / 1'000'000;
    cStreamMixer mixer([] {});
    std::unique_ptr<cSinkOutput> sink;
    std::atomic<bool> failed{false};
    cSoundServerClient client([&] { sink->Open(); }, [&](bool, const QString&) { failed = true; });
    sink = std::make_unique<cSinkOutput>(mixer, client, QByteArray(), kRate,
                                         [&](bool, const QString&) { failed = true; });
    auto stream = std::make_shared<cPlayerStream>(1, kRate, [](const StreamEvent&) {});
    stream->SetStartFrames(kStartFrames);
    stream->Reset(1);
    const std::vector<float> audio(size_t(2 * kStartFrames) * 2, 0.25f);
    stream->Write(1, audio.data(), 2 * kStartFrames);
    stream->RequestStart();
    mixer.AddStartBatch({stream});
    client.Start();
    sink->Wake();

    // The start is placed on the device's clock once the first write is out; the next write
    // waits for a request, which comes once the device has played a request's worth.
    ASSERT_TRUE(WaitUntil([&] { return stream->StartedAtDeviceNs() != 0 || failed; }, 10000));
    const qint64 firstWrite = mixer.OutputFrame();
    client.Stop([&] { sink->Close(); });
    ASSERT_FALSE(failed);
    EXPECT_GE(firstWrite, kStartFrames);
}

} // namespace
