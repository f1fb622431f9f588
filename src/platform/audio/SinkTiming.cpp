#include "SinkTiming.h"

#include <algorithm>

namespace SinkTiming {

OutputClock ClockOf(const Snapshot& timing, qint64 mixedFrames, qint64 nowNs, int frameBytes,
                    int rate) {
    // A device that has just resumed may say it holds far more than it was asked to hold.
    const qint64 deviceUs = timing.ConfiguredDeviceUs > 0
                                ? std::min(timing.DeviceUs, timing.ConfiguredDeviceUs)
                                : timing.DeviceUs;
    // The byte that played when the server measured, however long ago that was: the device has
    // gone on playing since, past what it had taken then.
    const qint64 playedIndex = timing.ReadIndex - deviceUs * rate / 1'000'000 * frameBytes;
    return {mixedFrames - (timing.WriteIndex - playedIndex) / frameBytes,
            nowNs - timing.AgeUs * 1000, rate};
}

qint64 FrameZeroIndex(const Snapshot& timing, qint64 mixedFrames, int frameBytes) {
    return timing.WriteIndex - mixedFrames * frameBytes;
}

Rewrite RewriteUnread(const Snapshot& timing, int frameBytes) {
    const qint64 frames = std::max<qint64>(
        0, (timing.WriteIndex - std::max<qint64>(timing.ReadIndex, 0)) / frameBytes);
    return {timing.WriteIndex - frames * frameBytes, frames, 0};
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
