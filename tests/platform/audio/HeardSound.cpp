#include "HeardSound.h"

#include "PipeSinkRecorder.h"

#include <algorithm>

namespace {

// How long silence was heard between fromNs and toNs.
qint64 silenceHeard(const std::vector<HeardSound::Span>& silences, qint64 fromNs, qint64 toNs) {
    qint64 heard = 0;
    for (const HeardSound::Span& silence : silences)
        heard +=
            std::max<qint64>(0, std::min(silence.EndNs, toNs) - std::max(silence.StartNs, fromNs));
    return heard;
}

// Whether the monitor heard the sink, sound or silence, at that moment.
bool heardAt(const std::vector<HeardSound::Span>& spans, qint64 ns) {
    return std::any_of(spans.begin(), spans.end(), [ns](const HeardSound::Span& span) {
        return span.StartNs <= ns && ns < span.EndNs;
    });
}

} // namespace

HeardSound HeardSound::Find(const MonitorRecorder& recorder, qint64 fromNs, qint64 toNs,
                            qint64 lengthNs) {
    // Silence may have been heard up to a length before a sound that began unheard.
    HeardSound heard = Of(recorder.SoundsBetween(fromNs, toNs),
                          recorder.SilencesBetween(fromNs - lengthNs, toNs), fromNs, lengthNs);
    heard.LengthNs = lengthNs;
    const PipeSinkRecorder* sink = recorder.SinkOutput();
    // The monitor has heard the sink up to toNs; its pipe is read a little later.
    if (sink && sink->ReadUntil(toNs, 1000)) {
        std::vector<Span> rendered;
        for (const PipeSinkRecorder::Span& span :
             sink->SoundsBetween(fromNs - kRenderedEarlyNs, toNs))
            rendered.push_back({span.StartNs, span.EndNs});
        heard.HoldToRendered(rendered, fromNs, lengthNs);
    }
    return heard;
}

void HeardSound::HoldToRendered(const std::vector<Span>& rendered, qint64 fromNs, qint64 lengthNs) {
    const auto first = std::find_if(rendered.begin(), rendered.end(), [&](const Span& sound) {
        return sound.StartNs >= fromNs - kRenderedEarlyNs;
    });
    RenderedSpans.assign(first, rendered.end());
    if (first == rendered.end())
        SinkRendered = Rendered::Nothing;
    else
        measureRendered(lengthNs);
    if (SinkRendered == Rendered::Short || SinkRendered == Rendered::Nothing) {
        notRenderedWhole();
        return;
    }
    if (Whole)
        return;
    // The monitor alone lost it. Its end heard is dated to the millisecond; the sink's own
    // onset only to a rendering, and is taken at its latest.
    MonitorOnsetNs = OnsetNs;
    MonitorEndNs = EndNs;
    OnsetNs = std::max(OnsetNs != 0 ? EndNs - lengthNs : RenderedOnsetNs + kRenderingNs, fromNs);
    EndNs = OnsetNs + lengthNs;
    Whole = true;
    DatedBy = Dated::BySink;
}

void HeardSound::measureRendered(qint64 lengthNs) {
    // A hole within it splits it: its pieces are taken until they make its length, less what
    // it may be short by.
    const qint64 allowedShortNs = kRenderedToleranceNs + kRenderingNs;
    RenderedOnsetNs = RenderedSpans.front().StartNs;
    RenderedNs = 0;
    RenderedGapsNs = 0;
    qint64 endNs = RenderedOnsetNs;
    for (const Span& piece : RenderedSpans) {
        if (RenderedNs >= lengthNs - allowedShortNs)
            break;
        RenderedGapsNs += piece.StartNs - endNs;
        RenderedNs += piece.EndNs - piece.StartNs;
        endNs = piece.EndNs;
    }
    RenderedShortNs = std::max<qint64>(0, lengthNs - RenderedNs);
    if (RenderedShortNs <= kRenderedToleranceNs && RenderedGapsNs == 0)
        SinkRendered = Rendered::Whole;
    else if (RenderedShortNs <= allowedShortNs && RenderedGapsNs <= kRenderingNs)
        SinkRendered = Rendered::WithinARendering;
    else
        SinkRendered = Rendered::Short;
}

void HeardSound::notRenderedWhole() {
    // Dated from its end only as a sound that played whole: it began where it was first heard.
    if (DatedBy == Dated::FromEnd) {
        OnsetNs += UnheardNs;
        UnheardNs = 0;
        DatedBy = Dated::ByOnset;
    }
    Whole = false;
}

HeardSound HeardSound::Of(const std::vector<Span>& sounds, const std::vector<Span>& silences,
                          qint64 fromNs, qint64 lengthNs) {
    const auto first = std::find_if(sounds.begin(), sounds.end(),
                                    [&](const Span& sound) { return sound.StartNs >= fromNs; });
    if (first == sounds.end())
        return {};
    HeardSound heard;
    heard.OnsetNs = first->StartNs;
    heard.EndNs = first->EndNs;
    // Pieces apart by what was not heard (a rewind in the middle) are one sound.
    for (auto next = first + 1;
         next != sounds.end() && silenceHeard(silences, heard.EndNs, next->StartNs) <= kToleranceNs;
         ++next)
        heard.EndNs = next->EndNs;
    if (heard.EndNs - heard.OnsetNs >= lengthNs - kToleranceNs) {
        heard.Whole = true;
        return heard;
    }
    // Short: its beginning was lost, or played where the monitor could not hear it. Nothing of
    // it can have played before the command.
    const qint64 beganNs = std::max(heard.EndNs - lengthNs, fromNs);
    heard.SilenceNs = silenceHeard(silences, beganNs, heard.OnsetNs);
    const bool sinkAwake = heardAt(silences, fromNs) || heardAt(sounds, fromNs);
    if (!sinkAwake && heard.EndNs - lengthNs >= fromNs - kToleranceNs &&
        heard.SilenceNs <= kToleranceNs) {
        heard.UnheardNs = heard.OnsetNs - (heard.EndNs - lengthNs);
        heard.OnsetNs = heard.EndNs - lengthNs;
        heard.Whole = true;
        heard.DatedBy = Dated::FromEnd;
    }
    return heard;
}
