// The engine thread's pump, driven on the test's own thread: what it is handed runs in order
// as the event loop turns.
#include "AudioTestFiles.h"
#include "EventLoopWait.h"
#include "TestEnvironment.h"
#include "cStreamPump.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

constexpr int kRate = 48000;
constexpr quint64 kSession = 3;
constexpr qint64 kRingFrames = 2 * kRate;

// Two players' streams on one pump, each to play a 10 s file.
struct TwoPlayers {
    TwoPlayers() {
        for (int player = 1; player <= 2; ++player) {
            streams.push_back(
                std::make_shared<cPlayerStream>(player, kRate, [](const StreamEvent&) {}));
            streams.back()->Reset(kSession);
            pump.AddStream(streams.back());
        }
    }
    // The player's start is asked for and its file loaded, as the engine does.
    void Load(int index) {
        streams[index]->RequestStart();
        pump.Load(streams[index]->Player(), kSession, {PlannedItem{1, QStringLiteral("1"), file}});
        pump.Commit();
    }
    bool BothFull() const {
        return streams[0]->FreeFrames(kSession) == 0 && streams[1]->FreeFrames(kSession) == 0;
    }

    const QString file =
        AudioTestFiles::WriteWav(TestEnvironment::dataRoot() + QStringLiteral("/long.wav"), 10.0);
    cStreamPump pump{kRate};
    std::vector<std::shared_ptr<cPlayerStream>> streams;
};

// Players that start together get their first audio in the same rounds: the second one's load
// is taken while the first has hardly begun to fill its ring, not once it is full.
TEST(StreamPump, PlayersStartingTogetherGetTheirFirstAudioInTheSameRounds) {
    TwoPlayers p;
    std::vector<qint64> writtenWhenReady;
    p.pump.SetOnReady([&] {
        for (const auto& stream : p.streams)
            writtenWhenReady.push_back(stream->WrittenFrames(kSession));
    });
    p.Load(0);
    p.Load(1);
    ASSERT_TRUE(RunEventLoopUntil([&] { return !writtenWhenReady.empty(); }, 5000));
    for (const auto& stream : p.streams)
        EXPECT_TRUE(stream->IsReady()) << stream->Player();
    EXPECT_LT(writtenWhenReady[0], kRingFrames / 4) << "the first ring was filled first";
    EXPECT_TRUE(RunEventLoopUntil([&] { return p.BothFull(); }, 5000))
        << "the rings are topped up after";
}

// A load that comes while the pump fills another ring is taken after the round under way: the
// rounds go on without a turn of the event loop each only while nothing else waits.
TEST(StreamPump, ALoadWaitsForOneRoundNotForAnotherRingToFill) {
    TwoPlayers p;
    // The second load is posted from inside the first one's rounds, once its start is ready.
    qint64 firstWrittenWhenSecondReady = -1;
    p.pump.SetOnReady([&] {
        if (!p.streams[1]->IsReady())
            p.Load(1);
        else if (firstWrittenWhenSecondReady < 0)
            firstWrittenWhenSecondReady = p.streams[0]->WrittenFrames(kSession);
    });
    p.Load(0);
    ASSERT_TRUE(RunEventLoopUntil([&] { return firstWrittenWhenSecondReady >= 0; }, 5000));
    EXPECT_LT(firstWrittenWhenSecondReady, kRingFrames / 4) << "the first ring was filled first";
    EXPECT_TRUE(RunEventLoopUntil([&] { return p.BothFull(); }, 5000))
        << "the rings are topped up after";
}

// A player loaded first and told to start only once the pump is filling it, as the engine's
// starts are committed after their loads: its output is woken as soon as its start's audio is
// in, not left to find it at its next request for audio, a whole request later.
TEST(StreamPump, AStartAskedForWhileItsRingFillsIsToldWhenItsAudioIsIn) {
    TwoPlayers p;
    // The second one's start needs a second of audio: it is still filling when the first is ready.
    p.streams[1]->SetStartFrames(kRate);
    int told = 0;
    bool secondReadyWhenAsked = false;
    p.pump.SetOnReady([&] {
        if (++told == 1) {
            secondReadyWhenAsked = p.streams[1]->IsReady();
            p.streams[1]->RequestStart();
        }
    });
    p.Load(0);
    p.pump.Load(p.streams[1]->Player(), kSession, {PlannedItem{1, QStringLiteral("1"), p.file}});
    p.pump.Commit();
    EXPECT_TRUE(RunEventLoopUntil([&] { return told >= 2; }, 5000))
        << "the second start was never told that its audio is in";
    EXPECT_FALSE(secondReadyWhenAsked) << "its start was asked for only once it was ready";
    EXPECT_TRUE(p.streams[1]->IsReady());
}

// What a first play needs is readied first thing: the players' buffers, and a moment of
// silence decoded and stretched through a file that goes again at once.
TEST(StreamPump, TheWarmUpLeavesNothingBehind) {
    const QString temporary = TestEnvironment::dataRoot() + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.toLocal8Bit());
    cStreamPump pump(kRate);
    pump.AddStream(std::make_shared<cPlayerStream>(1, kRate, [](const StreamEvent&) {}));
    pump.WarmUp();
    const bool warm = RunEventLoopUntil([&] { return pump.IsWarm(); }, 5000);
    qputenv("TMPDIR", previous);
    EXPECT_TRUE(warm);
    EXPECT_TRUE(QDir(temporary).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
