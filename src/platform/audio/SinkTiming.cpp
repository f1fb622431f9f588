#include "SinkTiming.h"

#include <algorithm>
#include <cstdlib>

namespace SinkTiming {

namespace {
// Besides the times of the server's answers, a margin for the write itself; and a limit, past
// which a change heard that late is no longer heard at once.
constexpr qint64 kRemixMarginUs = 2000;
constexpr qint64 kLongestRemixMarginUs = 20000;
} // namespace

OutputClock ClockOf(const Snapshot& timing, qint64 mixedFrames, qint64 nowNs, int frameBytes,
                    int rate, bool resuming) {
    // A device that has just resumed may say it holds far more than it was asked to hold. Once
    // it keeps its pace it is believed: a device whose latency another client of the server has
    // just changed really may hold more, and a clock cut short would put every frame early.
    const qint64 deviceUs = resuming && timing.ConfiguredDeviceUs > 0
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

qint64 RemixMarginUs(const std::array<qint64, 3>& serverUs, qint64 clockAnswerUs, qint64 holdUs) {
    const auto [a, b, c] = serverUs;
    const qint64 middle = std::max(std::min(a, b), std::min(std::max(a, b), c));
    return std::min(kRemixMarginUs + middle + clockAnswerUs + holdUs, kLongestRemixMarginUs);
}

bool DriverRewinds(std::string_view driver) {
    for (const std::string_view rewinding :
         {"module-alsa-card.c", "module-alsa-sink.c", "module-null-sink.c"}) {
        if (driver == rewinding)
            return true;
    }
    return false;
}

void DeviceHold::Add(const Snapshot& timing) {
    if (timing.ConfiguredDeviceUs > 0 && timing.DeviceUs > timing.ConfiguredDeviceUs)
        return;
    m_us[m_count++ % m_us.size()] = timing.DeviceUs;
}

qint64 DeviceHold::MostUs() const {
    const auto end = m_us.begin() + qsizetype(std::min(m_count, m_us.size()));
    return end == m_us.begin() ? 0 : *std::max_element(m_us.begin(), end);
}

namespace {
bool agree(const OutputClock& one, const OutputClock& other) {
    return std::abs(one.NsOf(other.Frame) - other.Ns) <= kRemixMarginUs * 1000;
}
} // namespace

ClockCheck::Verdict ClockCheck::Add(const OutputClock& held, const OutputClock& fresh) {
    if (agree(held, fresh) || (m_doubted && agree(*m_doubted, fresh))) {
        m_doubted.reset();
        return {fresh, true};
    }
    m_doubted = fresh;
    return {held, false};
}

Rewrite RewriteUntaken(const Snapshot& timing, qint64 marginUs, int frameBytes, int rate) {
    const qint64 taken =
        timing.ReadIndex + (timing.AgeUs + marginUs) * rate / 1'000'000 * frameBytes;
    const qint64 index = std::min(taken, timing.WriteIndex);
    return {index, (timing.WriteIndex - index) / frameBytes, timing.DeviceUs + marginUs};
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
