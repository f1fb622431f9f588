#pragma once

#include "MonitorRecorder.h"

#include <QtGlobal>

#include <vector>

// A sound of a known length as the recorder at the sink's monitor heard it: timed from its onset,
// the first loud frame heard, and held to have played its whole length, with no silence heard
// within it. A sound that lost its beginning is heard short and late.
//
// The monitor does not hear everything the sink plays: the server hands the sink's first
// rendering after it resumed to no monitor (it resumes the monitor after the sink), and what a
// rewind of the sink replaced reached the monitor as it was before. A sound whose beginning
// played there is heard short too; then it is dated from its end less its length, and it played
// whole when none of that length was heard as silence.
struct HeardSound {
    using Span = MonitorRecorder::Sound;

    // The monitor dates the renderings it got after the sink resumed or rewound to within this;
    // the tone's first frames below the noise floor are shorter.
    static constexpr qint64 kToleranceNs = 2'000'000;

    qint64 OnsetNs = 0; // 0: no sound began
    qint64 EndNs = 0;
    bool Whole = false;
    // Whole, its beginning played where the monitor could not hear it: OnsetNs is its end less
    // its length.
    bool BeganUnheard = false;
    // Heard short: the silence heard where its beginning should have played.
    qint64 SilenceNs = 0;

    // The first sound that began at fromNs or after, as the recorder heard it up to toNs.
    static HeardSound Find(const MonitorRecorder& recorder, qint64 fromNs, qint64 toNs,
                           qint64 lengthNs);
    // The same from the stretches of sound and of silence heard, each in order of time.
    static HeardSound Of(const std::vector<Span>& sounds, const std::vector<Span>& silences,
                         qint64 fromNs, qint64 lengthNs);
};
