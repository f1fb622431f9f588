// A device that idles at a long latency, as a null sink does when no stream asks for less,
// renders that far ahead once it wakes; a device woken for the engine's opening wakes before the
// engine's stream is in place. A start soon after must still be heard at once, and when the
// engine says it played.
#include "AudioTestFiles.h"
#include "AudioTestHelpers.h"
#include "HeardPlays.h"
#include "MonitorRecorder.h"
#include "SinkControl.h"
#include "SoundServerSuite.h"
#include "cPlayers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr qint64 kMs = 1'000'000;
// As a desktop's server does, the sink suspends only once it has been idle a while: long enough
// for the start to come before it does.
constexpr int kSuspendAfterSeconds = 3;
// A null sink that idles with no stream asking for less renders two seconds at a time: the
// engine opens while it still holds at least this much.
constexpr qint64 kHeldAheadUs = 1'000'000;
// How far the monitor may date the start from where the engine's clock put it.
constexpr qint64 kSinkBlockNs = 25 * kMs;

struct WokenCase {
    const char* Name;
    bool SuspendedAtOpening; // else awake and idle, rendering at its idle latency
};

class SinkOutputWokenTest : public SoundServerSuite, public testing::WithParamInterface<WokenCase> {
protected:
    static void SetUpTestSuite() { StartServer(kSuspendAfterSeconds); }
};

TEST_P(SinkOutputWokenTest, AStartRightAfterTheDeviceOpenedIsHeardAtOnce) {
    if (GetParam().SuspendedAtOpening) {
        ASSERT_TRUE(PrivateSoundServer::WaitUntilSuspended());
    } else {
        ASSERT_TRUE(WaitUntil([] { return SinkControl::RenderedAheadUs() > kHeldAheadUs; }, 5000))
            << "the sink does not render far ahead while it idles";
    }
    TemporaryCartStore carts;
    ASSERT_TRUE(HeardPlays::AddCarts(carts));
    cPlayers players(2, cAudioEngine::OutputMode::Device);
    ASSERT_FALSE(players.Engine()->IsSilent());
    ASSERT_TRUE(WaitUntil([] { return SinkControl::StreamCount() == 1; }, 5000));
    // The recorder asks the sink for a short latency: it joins only once the engine's stream is
    // in place, as nothing on a station asks for one before the program opens its device.
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.IsRecording());
    HeardPlays plays(players, carts, recorder);

    QString why;
    const auto start = plays.PlayOnce(HeardPlays::Device::AfterAGap, 0, why);
    ASSERT_TRUE(start) << why.toStdString();
    const HeardSound& heard = start->Heard;
    ASSERT_NE(heard.OnsetNs, 0) << "not heard while its player played it (the engine says it "
                                << (start->EngineNs - start->PlayNs) / kMs << " ms after the play)";
    // Before what the sink held when the engine opened could have played out.
    EXPECT_LT(heard.OnsetNs - start->PlayNs, kHeldAheadUs * 1000)
        << "heard " << (heard.OnsetNs - start->PlayNs) / kMs << " ms after the play";
    EXPECT_NEAR(double(heard.OnsetNs), double(start->EngineNs), double(kSinkBlockNs))
        << "heard " << (heard.OnsetNs - start->PlayNs) / kMs << " ms after the play, the engine "
        << "says " << (start->EngineNs - start->PlayNs) / kMs << " ms";
    players.Close();
}

INSTANTIATE_TEST_SUITE_P(SinkAtTheOpening, SinkOutputWokenTest,
                         testing::Values(WokenCase{"Suspended", true},
                                         WokenCase{"AwakeAndIdle", false}),
                         [](const testing::TestParamInfo<WokenCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
