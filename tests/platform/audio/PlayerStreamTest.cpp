// The stream between a player's producer and its output, driven by hand as an output would.
#include "PlayerCodes.h"
#include "cPlayerStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRate = 1000;

// Whoever hears an event reads the position at once (the player does, on the main thread):
// it must already count every frame that led to the event, also the last ones before "empty".
TEST(PlayerStream, EventsGoOutAfterThePositionCountsTheFramesBeforeThem) {
    struct Heard {
        int code;
        qint64 framesAtEvent;
        qint64 consumedWhenHeard;
    };
    std::vector<Heard> heard;
    cPlayerStream* streamPointer = nullptr;
    cPlayerStream stream(1, kRate, [&](const StreamEvent& event) {
        heard.push_back(
            {event.Code, qint64(event.Position * kRate + 0.5), streamPointer->ConsumedFrames()});
    });
    streamPointer = &stream;
    const quint64 session = 7;
    stream.Reset(session);
    const std::vector<float> audio(2 * 500, 0.25f);
    stream.Write(session, audio.data(), 500);
    StreamEvent extro;
    extro.Code = PlayerCodes::kEventExtroReached;
    stream.AddEvent(session, 320, extro);
    StreamEvent empty;
    empty.Code = PlayerCodes::kEventEmpty;
    stream.AddEvent(session, 500, empty);
    stream.SetProducerDone(session);
    stream.RequestStart();
    stream.Start(0);

    // Reads of an output that takes more than is left, in uneven pieces.
    std::vector<float> mix(2 * 256, 0.0f);
    for (int read = 0; read < 4; ++read)
        stream.Consume(256, mix.data());

    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().code, PlayerCodes::kEventEmpty);
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.code);
        EXPECT_EQ(h.consumedWhenHeard, h.framesAtEvent);
    }
    EXPECT_EQ(heard.back().consumedWhenHeard, 500);
}

} // namespace
