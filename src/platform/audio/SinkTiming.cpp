#include "SinkTiming.h"

#include <algorithm>

namespace SinkTiming {

Rewrite RewriteFrom(const Snapshot& timing, qint64 marginUs, int frameBytes, int rate) {
    const auto bytesIn = [&](qint64 us) { return us * rate / 1'000'000 * frameBytes; };
    // A device that has just resumed may say it holds far more than it was asked to hold.
    const qint64 deviceUs = timing.ConfiguredDeviceUs > 0
                                ? std::min(timing.DeviceUs, timing.ConfiguredDeviceUs)
                                : timing.DeviceUs;
    // The byte that plays now; while the stream does not play, the read index waits its turn.
    const qint64 playingNow =
        timing.ReadIndex - bytesIn(deviceUs - std::clamp<qint64>(timing.AgeUs, 0, deviceUs));
    qint64 index = timing.Playing ? playingNow + bytesIn(marginUs) : timing.ReadIndex;
    index = std::clamp<qint64>(index, 0, std::max<qint64>(timing.WriteIndex, 0));
    // Whole frames back from the write index, which is where the mix has got to.
    const qint64 frames = std::max<qint64>(0, (timing.WriteIndex - index) / frameBytes);
    index = timing.WriteIndex - frames * frameBytes;
    const qint64 playsInUs = (index - playingNow) / frameBytes * 1'000'000 / rate;
    return {index, frames, std::max<qint64>(0, playsInUs)};
}

Rewrite RewriteFromClock(const OutputClock& clock, qint64 frameZeroIndex, qint64 mixedFrames,
                         qint64 nowNs, qint64 marginUs, int frameBytes) {
    // Rounded up: a frame that would begin before the margin is up is not written to.
    const qint64 scaled = (nowNs + marginUs * 1000 - clock.Ns) * clock.Rate;
    const qint64 whole = scaled / 1'000'000'000;
    const qint64 first = clock.Frame + whole + (whole * 1'000'000'000 < scaled ? 1 : 0);
    const qint64 from = std::min(first, mixedFrames);
    return {frameZeroIndex + from * frameBytes, mixedFrames - from,
            std::max<qint64>(0, (clock.NsOf(from) - nowNs) / 1000)};
}

} // namespace SinkTiming
