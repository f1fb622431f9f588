#pragma once

#include "MonitorRecorder.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// A sound of a known length as the recorder at the sink's monitor heard it: timed from its onset,
// the first loud frame heard, and held to have played its whole length, with no silence heard
// within it. A sound that lost its beginning is heard short and late.
//
// Where the monitor heard the sink at the moment of the command, the sink was awake: the sound
// is dated by its first loud frame, whatever hid its beginning. Where it heard nothing then, the
// sink was suspended and resumed for the sound; the server hands the sink's first rendering after
// it resumed to no monitor (it resumes the monitor after the sink), so a sound whose beginning
// played there is heard short too. Then it is dated from its end less its length, as it would be
// had it played whole, and how much of it went unheard is kept; but a sound that lost its
// beginning in the program is heard just so, and only the sink's own record can tell the two
// apart: without one it is judged neither whole nor short (WholeUnknown).
//
// Where the sink's own output is recorded too (a pipe sink, PipeSinkRecorder), that record decides,
// for it cannot be deaf where the monitor is: the sound began where the sink rendered its first
// frame (dated by the monitor where it heard the sound, which dates to the millisecond, and
// otherwise by the record, which dates only to a rendering), and it played whole where the sink
// rendered it whole, however the monitor heard it (short or not at all: the monitor alone lost
// it). A sound rendered short, or broken by silence within it, or not rendered at all, was not
// heard whole, however whole the monitor heard it; only a start mixed into a running stream may
// lose the one rendering a sink that cannot rewind had made of it already.
struct HeardSound {
    using Span = MonitorRecorder::Sound;

    // The monitor dates the renderings it got after the sink resumed or rewound to within a
    // millisecond, and where a rewind put a start into what it had passed on already it keeps up
    // to a rendering of the silence that was replaced: bare clients of the server, which cannot
    // lose a frame of their own, are heard so on an awake sink too. The tone's first frames below
    // the noise floor are shorter.
    static constexpr qint64 kToleranceNs = MonitorRecorder::kBlockNs + 1'000'000;

    enum class Dated {
        ByOnset, // its first loud frame heard
        FromEnd, // its end heard less its length (less what the sink rendered, where its record
                 // exists): its beginning played where the monitor was deaf
        BySink,  // the first frame the sink rendered, a rendering late: the monitor heard none of
                 // it
    };

    enum class Rendered {
        NotRecorded, // the sink is no pipe sink: the monitor decides
        NotRead,     // the sink's record was not read up to the sound in time: nothing decides
        Whole,
        // Short, or broken within, by no more than a rendering, where the sink was awake at the
        // command: what a sink that cannot rewind had rendered already of a start mixed into a
        // running stream. Counts as whole.
        WithinARendering,
        Short, // short, or broken within, by more: not whole
        Nothing,
    };

    // The sink's own record dates a sound early by up to a rendering, or late by a late server.
    static constexpr qint64 kRenderedEarlyNs = 10'000'000;
    // How long the sink's record may lag behind the monitor before a sound is left unjudged.
    static constexpr int kRecordWaitMs = 1000;
    // One rendering of the sink (the monitor's recorder asks for no more): the sink writes a
    // frame at most this long before it plays it, and of a start mixed into a running stream a
    // sink that cannot rewind loses at most what it had rendered already, this long.
    static constexpr qint64 kRenderingNs = MonitorRecorder::kBlockNs;
    // The tone's first and last frames below the noise floor.
    static constexpr qint64 kRenderedToleranceNs = 1'000'000;
    // How far before its onset a date the sink's record gives (its end heard less what the sink
    // rendered, or its first frame rendered) may fall: the monitor dates what it hears to a block,
    // and the tone's first and last frames fall below the noise floor. Where the monitor heard a
    // start whole from its onset, both are measured against that onset (EndDatedEarlyNs,
    // SinkDatedEarlyNs); a bench takes the larger of this and what it measured.
    static constexpr qint64 kDatingAccuracyNs = MonitorRecorder::kBlockNs + kRenderedToleranceNs;

    qint64 OnsetNs = 0; // 0: no sound began
    qint64 EndNs = 0;
    bool Whole = false;
    // Nothing can tell whether it played whole: the monitor heard it short from a sink that
    // resumed for it, where it is deaf to the sink's first rendering, and no record of the sink's
    // holds it. It is then dated as if whole, which it may not have been: neither whole nor a
    // miss, and its date no figure.
    bool WholeUnknown = false;
    // Nothing can tell when it began: the date its record gives falls before its command by more
    // than the dating's accuracy. OnsetNs then holds the command.
    bool OnsetUnknown = false;
    // How far before its command its record dates it; within the dating's accuracy it began at
    // once, and OnsetNs holds the command.
    qint64 DatedEarlyNs = 0;
    // Where the monitor heard it whole from its onset, as the sink rendered it: how far before that
    // onset its end heard less what the sink rendered, and the sink's first frame a rendering late,
    // put it (negative: after). The dating's own accuracy, measured on this start.
    std::optional<qint64> EndDatedEarlyNs;
    std::optional<qint64> SinkDatedEarlyNs;
    Dated DatedBy = Dated::ByOnset;
    // The monitor heard the sink, sound or silence, at the command: it was awake, not resuming.
    bool SinkAwake = false;
    // Heard short or not at all at the monitor, though the sink rendered it whole.
    bool LostByTheMonitor = false;
    // Heard short: the silence heard where its beginning should have played.
    qint64 SilenceNs = 0;
    // Dated from its end: how much of its beginning the monitor did not hear.
    qint64 UnheardNs = 0;
    // As the monitor heard it, where the sink's record dates it instead.
    qint64 MonitorOnsetNs = 0;
    qint64 MonitorEndNs = 0;
    // What the sink's own record holds of the sound from its first frame rendered after the
    // command on: the pieces it rendered until they make its length, and the silence between.
    Rendered SinkRendered = Rendered::NotRecorded;
    qint64 RenderedOnsetNs = 0;
    qint64 RenderedNs = 0;      // of sound, all its pieces together
    qint64 RenderedShortNs = 0; // of its length, where it was rendered short
    qint64 RenderedGapsNs = 0;  // silence rendered between its pieces
    // Every sound the sink rendered from its onset on, and the sound's length: where one was
    // rendered short, whether its beginning, a stretch within it or its end is missing.
    std::vector<Span> RenderedSpans;
    qint64 LengthNs = 0;

    // The first sound that began at fromNs or after, as the recorder heard it up to toNs.
    static HeardSound Find(const MonitorRecorder& recorder, qint64 fromNs, qint64 toNs,
                           qint64 lengthNs);
    // The same from the stretches of sound and of silence heard, each in order of time; the
    // silences reach back a length before fromNs.
    static HeardSound Of(const std::vector<Span>& sounds, const std::vector<Span>& silences,
                         qint64 fromNs, qint64 lengthNs);
    // Holds it to the sounds the sink rendered, in order, from a little before fromNs on: they
    // date it and decide whether it is whole.
    void HoldToRendered(const std::vector<Span>& rendered, qint64 fromNs, qint64 lengthNs);
    // Whether the sink's own record judged it.
    bool HeldToRecord() const {
        return SinkRendered != Rendered::NotRecorded && SinkRendered != Rendered::NotRead;
    }
    // Whether it can be judged whole or not, and dated.
    bool Measured() const { return !WholeUnknown && !OnsetUnknown; }

private:
    void measureRendered(qint64 lengthNs);
};
