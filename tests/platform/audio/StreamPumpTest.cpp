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

// Players that start together get their first audio in the same rounds: the second one's load
// is taken while the first has hardly begun to fill its ring, not once it is full.
TEST(StreamPump, PlayersStartingTogetherGetTheirFirstAudioInTheSameRounds) {
    const QString file =
        AudioTestFiles::WriteWav(TestEnvironment::dataRoot() + QStringLiteral("/long.wav"), 10.0);
    cStreamPump pump(kRate);
    std::vector<std::shared_ptr<cPlayerStream>> streams;
    for (int player = 1; player <= 2; ++player) {
        streams.push_back(
            std::make_shared<cPlayerStream>(player, kRate, [](const StreamEvent&) {}));
        pump.AddStream(streams.back());
    }
    std::vector<qint64> writtenWhenReady;
    pump.SetOnReady([&] {
        for (const auto& stream : streams)
            writtenWhenReady.push_back(stream->WrittenFrames(kSession));
    });
    for (const auto& stream : streams) {
        stream->Reset(kSession);
        stream->RequestStart();
        pump.Load(stream->Player(), kSession, {PlannedItem{1, QStringLiteral("1"), file}});
    }
    ASSERT_TRUE(RunEventLoopUntil([&] { return !writtenWhenReady.empty(); }, 5000));
    for (const auto& stream : streams)
        EXPECT_TRUE(stream->IsReady()) << stream->Player();
    EXPECT_LT(writtenWhenReady[0], kRingFrames / 4) << "the first ring was filled first";
    EXPECT_TRUE(RunEventLoopUntil([&] { return streams[1]->FreeFrames(kSession) == 0; }, 5000))
        << "the rings are topped up after";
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
