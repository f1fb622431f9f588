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
    if (!sink)
        return heard;
    // The monitor has heard the sink up to toNs; its pipe is read a little later.
    if (!sink->ReadUntil(toNs, kRecordWaitMs)) {
        heard.SinkRendered = Rendered::NotRead;
        return heard;
    }
    std::vector<Span> rendered;
    for (const PipeSinkRecorder::Span& span : sink->SoundsBetween(fromNs - kRenderedEarlyNs, toNs))
        rendered.push_back({span.StartNs, span.EndNs});
    heard.HoldToRendered(rendered, fromNs, lengthNs);
    return heard;
}

void HeardSound::HoldToRendered(const std::vector<Span>& rendered, qint64 fromNs, qint64 lengthNs) {
    const auto first = std::find_if(rendered.begin(), rendered.end(), [&](const Span& sound) {
        return sound.StartNs >= fromNs - kRenderedEarlyNs;
    });
    RenderedSpans.assign(first, rendered.end());
    const bool heardWhole = Whole;
    // What the monitor heard of it: its first loud frame, however it dated it.
    MonitorOnsetNs = DatedBy == Dated::FromEnd ? OnsetNs + UnheardNs : OnsetNs;
    MonitorEndNs = EndNs;
    if (first == rendered.end()) {
        WholeUnknown = false;
        SinkRendered = Rendered::Nothing;
        DatedBy = Dated::BySink;
        OnsetNs = EndNs = 0;
        Whole = false;
        return;
    }
    measureRendered(lengthNs);
    // The record dates a frame when the sink wrote it, up to a rendering before it played; the
    // monitor dates it when it played, to the millisecond. Where the monitor heard the sound the
    // sink rendered, its date stands: from its first frame heard, or where it lost the beginning
    // and heard the end, from the end less what the sink rendered. Where it heard none of it, the
    // sound began where the sink rendered it, taken at the latest. Nothing of it can have played
    // before the command.
    const qint64 renderedEndNs = RenderedOnsetNs + RenderedNs + RenderedGapsNs;
    const auto heardAsRendered = [](qint64 heardNs, qint64 renderedNs) {
        return heardNs >= renderedNs - kRenderingNs && heardNs <= renderedNs + kRenderedEarlyNs;
    };
    qint64 onsetNs = RenderedOnsetNs + kRenderingNs;
    DatedBy = Dated::BySink;
    if (MonitorOnsetNs != 0 && heardAsRendered(MonitorOnsetNs, RenderedOnsetNs)) {
        const bool beginningLost =
            !heardWhole && heardAsRendered(MonitorEndNs, renderedEndNs) &&
            MonitorOnsetNs - RenderedOnsetNs > MonitorEndNs - renderedEndNs + kRenderingNs;
        onsetNs = beginningLost ? MonitorEndNs - (renderedEndNs - RenderedOnsetNs) : MonitorOnsetNs;
        DatedBy = beginningLost ? Dated::FromEnd : Dated::ByOnset;
    }
    // Heard whole from its onset as rendered: the two datings of the record are measured
    // against the onset heard.
    if (DatedBy == Dated::ByOnset && heardWhole && SinkRendered == Rendered::Whole &&
        heardAsRendered(MonitorEndNs, renderedEndNs)) {
        EndDatedEarlyNs = MonitorOnsetNs - (MonitorEndNs - (renderedEndNs - RenderedOnsetNs));
        SinkDatedEarlyNs = MonitorOnsetNs - (RenderedOnsetNs + kRenderingNs);
    }
    // A date before the command by no more than the dating strays is a start at once; one
    // earlier is no date: when it began cannot be told.
    WholeUnknown = false;
    DatedEarlyNs = std::max<qint64>(0, fromNs - onsetNs);
    OnsetUnknown = DatedEarlyNs > kDatingAccuracyNs;
    OnsetNs = std::max(onsetNs, fromNs);
    EndNs = OnsetNs + RenderedNs + RenderedGapsNs;
    UnheardNs = DatedBy == Dated::FromEnd ? MonitorOnsetNs - OnsetNs : 0;
    Whole = SinkRendered == Rendered::Whole || SinkRendered == Rendered::WithinARendering;
    LostByTheMonitor = Whole && (!heardWhole || DatedBy == Dated::BySink);
}

void HeardSound::measureRendered(qint64 lengthNs) {
    // A hole within it splits it: its pieces are taken until they make its length, less what
    // it may be short by. Only a start into a running stream may lose a rendering.
    const qint64 allowedShortNs = kRenderedToleranceNs + (SinkAwake ? kRenderingNs : 0);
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
    else if (SinkAwake && RenderedShortNs <= allowedShortNs && RenderedGapsNs <= kRenderingNs)
        SinkRendered = Rendered::WithinARendering;
    else
        SinkRendered = Rendered::Short;
}

HeardSound HeardSound::Of(const std::vector<Span>& sounds, const std::vector<Span>& silences,
                          qint64 fromNs, qint64 lengthNs) {
    HeardSound heard;
    heard.SinkAwake = heardAt(silences, fromNs) || heardAt(sounds, fromNs);
    const auto first = std::find_if(sounds.begin(), sounds.end(),
                                    [&](const Span& sound) { return sound.StartNs >= fromNs; });
    if (first == sounds.end())
        return heard;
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
    if (!heard.SinkAwake && heard.EndNs - lengthNs >= fromNs - kToleranceNs &&
        heard.SilenceNs <= kToleranceNs) {
        // Which of the two it was, only the sink's own record can say.
        heard.UnheardNs = heard.OnsetNs - (heard.EndNs - lengthNs);
        heard.OnsetNs = heard.EndNs - lengthNs;
        heard.WholeUnknown = true;
        heard.DatedBy = Dated::FromEnd;
    }
    return heard;
}
