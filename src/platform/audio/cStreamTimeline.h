#pragma once

#include <QtGlobal>

#include <vector>

// Where a stream's frames went in its output: runs of consecutive stream frames mixed at
// consecutive output frames. A stream that runs short of audio gives silence and falls behind,
// which starts a new run. It answers when a stream frame plays, how far the stream has played
// at an output frame, and where to take the stream up again when the output mixes anew from
// an earlier frame.
class cStreamTimeline {
public:
    void Clear() { m_runs.clear(); }
    bool IsEmpty() const { return m_runs.empty(); }

    // count frames from streamFrame were mixed from outputFrame on. A run of none only marks
    // where a stream that had nothing to give started.
    void Add(qint64 outputFrame, qint64 streamFrame, qint64 count);
    // The output frame at which streamFrame plays; -1 when it has not been mixed. The frame
    // just past the last one mixed plays where the last run ends (where an end falls).
    qint64 OutputFrameOf(qint64 streamFrame) const;
    // The stream frames that had played before outputFrame; -1 before the stream started.
    qint64 PlayedBefore(qint64 outputFrame) const;
    // Forgets what was mixed from outputFrame on and returns the stream frame that was to play
    // there, from which the stream is mixed again; -1 when nothing was mixed from there.
    qint64 CutAt(qint64 outputFrame);
    // Forgets the runs that ended before outputFrame, keeping the last.
    void DropBefore(qint64 outputFrame);

private:
    struct Run {
        qint64 Output;
        qint64 Stream;
        qint64 Count;
        qint64 OutputEnd() const { return Output + Count; }
        qint64 StreamEnd() const { return Stream + Count; }
    };

    std::vector<Run> m_runs; // in output order; usually one
};
