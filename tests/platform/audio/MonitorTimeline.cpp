#include "MonitorTimeline.h"

#include <algorithm>

namespace {

// An end that went back by more than this, or than the last answer's doubt, is a rewind the sink
// has not rendered anew yet.
constexpr qint64 kRewoundNs = 1'000'000;
// A rendering shorter than a block by more than this began where the sink rewound to.
constexpr qint64 kShortNs = 1'000'000;
// Renderings whose end moved on by more than this and the doubt of both answers beyond what
// their frames last: the sink stopped in between. A sink that runs renders on from where it was.
constexpr qint64 kResumedNs = 1'000'000;
// The block is the middle of the last renderings' lengths, which a rewind now and then does
// not move.
constexpr size_t kBlocksKept = 15;
constexpr size_t kBlocksForALength = 3;

} // namespace

qint64 MonitorTimeline::framesNs(qint64 frames) const {
    return frames * 1'000'000'000LL / m_rate;
}

void MonitorTimeline::Arrived(qint64 firstFrame, qint64 arrivedNs) {
    m_arrived.push_back({firstFrame, arrivedNs});
}

void MonitorTimeline::Add(qint64 renderedFrame, qint64 endNs, qint64 measuredNs,
                          qint64 answeredInNs) {
    if (m_rendered.empty()) {
        m_rendered.push_back({renderedFrame, endNs, answeredInNs});
        m_knownUntilNs = measuredNs;
        return;
    }
    const Rendered last = m_rendered.back();
    // Nothing rendered ahead: the sink has stopped, or is late to render.
    if (endNs <= measuredNs) {
        nothingAhead(last, {renderedFrame, endNs, answeredInNs});
        m_knownUntilNs = std::max(m_knownUntilNs, measuredNs);
        return;
    }
    if (renderedFrame <= last.Frame) {
        // An end earlier than the last answer's doubt allows is a rewind, which the new
        // rendering will show; until then what plays from where it went back to is not known.
        if (endNs < last.EndNs - std::max(kRewoundNs, last.DoubtNs))
            return;
        if (endNs < last.EndNs)
            m_rendered.back() = {last.Frame, endNs, answeredInNs};
        m_knownUntilNs = std::max(m_knownUntilNs, measuredNs);
        return;
    }
    m_knownUntilNs = std::max(m_knownUntilNs, measuredNs);
    const Rendered next{renderedFrame, endNs, answeredInNs};
    m_rendered.push_back(next);
    rendered(last, next);
}

// The sink has nothing rendered ahead at the moment the answer ends. Where it had, it stopped
// (suspended) then at the latest: what it had rendered past that, which the recording holds,
// never played, and nothing played after it. Either way, what the recording got up to the answer
// played, if at all, by then: had it been rendered ahead, the sink dropped it as it stopped.
void MonitorTimeline::nothingAhead(const Rendered& last, const Rendered& now) {
    if (now.EndNs < last.EndNs - kRewoundNs &&
        (m_replaced.empty() || m_replaced.back().EndNs != last.EndNs))
        m_replaced.push_back({now.EndNs, last.EndNs});
    if (now.Frame > last.Frame)
        m_rendered.push_back(now);
}

// Whether the server said where the sink stopped after its last rendering.
bool MonitorTimeline::stopKnown(const Rendered& last) const {
    return !m_replaced.empty() &&
           (m_replaced.back().EndNs == last.EndNs || m_replaced.back().StartNs == last.EndNs);
}

// The sink resumed after it was suspended. Unless the server said where it stopped, that was
// somewhere in its last rendering before: what of it played is not known. Its rendering now is
// the last block of the frames that came with it; frames before that came late from before it
// stopped, and when they played (if at all) is not known either.
void MonitorTimeline::resumed(const Rendered& last, const Rendered& next, qint64 blockNs) {
    if (blockNs <= 0)
        return;
    if (!stopKnown(last))
        m_replaced.push_back({last.EndNs - blockNs, last.EndNs});
    const qint64 firstNs = next.EndNs - framesNs(next.Frame - last.Frame);
    if (next.EndNs - blockNs > firstNs)
        m_replaced.push_back({firstNs, next.EndNs - blockNs});
}

qint64 MonitorTimeline::blockNs() const {
    if (m_blocks.size() < kBlocksForALength)
        return 0;
    std::vector<qint64> blocks(m_blocks.begin(), m_blocks.end());
    std::nth_element(blocks.begin(), blocks.begin() + qsizetype(blocks.size() / 2), blocks.end());
    return blocks[blocks.size() / 2];
}

// The sink rendered from last on up to next. Each rendering is a block long, so a step that is
// not a whole number of blocks holds a rendering anew after a rewind; taken as the first one.
void MonitorTimeline::rendered(const Rendered& last, const Rendered& next) {
    const qint64 stepNs = next.EndNs - last.EndNs;
    const qint64 block = blockNs();
    // Time went by in which the sink rendered nothing: it stopped, and has resumed.
    if (stepNs > framesNs(next.Frame - last.Frame) + kResumedNs + last.DoubtNs + next.DoubtNs) {
        resumed(last, next, block);
        return;
    }
    m_blocks.push_back(stepNs);
    if (m_blocks.size() > kBlocksKept)
        m_blocks.pop_front();
    if (block <= 0 || stepNs <= 0)
        return;
    const qint64 part = stepNs % block;
    if (part > kShortNs && block - part > kShortNs &&
        arrivedBefore(last.Frame, last.EndNs - kShortNs))
        m_replaced.push_back({last.EndNs + part - block, last.EndNs});
}

// Whether the frame reached the recording before atNs.
bool MonitorTimeline::arrivedBefore(qint64 frame, qint64 atNs) const {
    const auto block = std::upper_bound(
        m_arrived.cbegin(), m_arrived.cend(), frame,
        [](qint64 value, const Arrival& arrival) { return value < arrival.Frame; });
    return block != m_arrived.cbegin() && std::prev(block)->Ns < atNs;
}

// The rendering that holds frame: the first that ends past it.
std::vector<MonitorTimeline::Rendered>::const_iterator
MonitorTimeline::holderOf(qint64 frame) const {
    return std::upper_bound(
        m_rendered.cbegin(), m_rendered.cend(), frame,
        [](qint64 value, const Rendered& rendered) { return value < rendered.Frame; });
}

qint64 MonitorTimeline::NsOf(qint64 frame) const {
    if (m_rendered.empty())
        return -1;
    // Back from the end of the rendering that holds it; past the last, on from its end.
    const auto holder = holderOf(frame);
    const Rendered& by = holder == m_rendered.cend() ? m_rendered.back() : *holder;
    return by.EndNs - framesNs(by.Frame - frame);
}

std::vector<MonitorTimeline::Span> MonitorTimeline::SpansOf(qint64 firstFrame,
                                                            qint64 endFrame) const {
    std::vector<Span> spans;
    if (m_rendered.empty() || firstFrame >= endFrame)
        return spans;
    // Each rendering on its own: one that came after the sink resumed does not follow on from
    // the one before.
    auto holder = holderOf(firstFrame);
    qint64 first = firstFrame;
    while (first < endFrame) {
        const qint64 end =
            holder == m_rendered.cend() ? endFrame : std::min(endFrame, holder->Frame);
        addPlayed({NsOf(first), NsOf(first) + framesNs(end - first)}, spans);
        first = end;
        if (holder != m_rendered.cend())
            ++holder;
    }
    return spans;
}

// The span, less the stretches the sink replaced.
void MonitorTimeline::addPlayed(Span span, std::vector<Span>& spans) const {
    std::vector<Span> pieces{span};
    for (const Span& replaced : m_replaced) {
        std::vector<Span> kept;
        for (const Span& piece : pieces) {
            if (replaced.EndNs <= piece.StartNs || replaced.StartNs >= piece.EndNs) {
                kept.push_back(piece);
                continue;
            }
            if (piece.StartNs < replaced.StartNs)
                kept.push_back({piece.StartNs, replaced.StartNs});
            if (replaced.EndNs < piece.EndNs)
                kept.push_back({replaced.EndNs, piece.EndNs});
        }
        pieces = std::move(kept);
    }
    spans.insert(spans.end(), pieces.begin(), pieces.end());
}
