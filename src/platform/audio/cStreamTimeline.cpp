/*
 * Records, as runs kept in output order, where a stream's frames were mixed. Add extends the last
 * run when the new frames follow on in both output and stream, and otherwise starts a new run. The
 * lookups scan the runs in order, and CutAt and DropBefore trim them from the back or the front.
 */
#include "cStreamTimeline.h"

#include <algorithm>

void cStreamTimeline::Add(qint64 outputFrame, qint64 streamFrame, qint64 count) {
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        // With last run {Output 100, Stream 0, Count 50}, Add(150, 50, 20) makes Count 70;
        // Add(170, 80, 10) then appends a run.
        if (last.OutputEnd() == outputFrame && last.StreamEnd() == streamFrame) {
            last.Count += count;
            return;
        }
        if (count == 0)
            return; // a stream already under way that has nothing to give just falls behind
        // A zero-count run only marks a start, so the first run with frames takes its place.
        if (last.Count == 0) {
            last = {outputFrame, streamFrame, count};
            return;
        }
    }
    m_runs.push_back({outputFrame, streamFrame, count});
}

qint64 cStreamTimeline::OutputFrameOf(qint64 streamFrame) const {
    for (const Run& run : m_runs) {
        if (streamFrame >= run.Stream && streamFrame < run.StreamEnd())
            return run.Output + (streamFrame - run.Stream);
    }
    if (!m_runs.empty() && streamFrame == m_runs.back().StreamEnd())
        return m_runs.back().OutputEnd();
    return -1;
}

qint64 cStreamTimeline::PlayedBefore(qint64 outputFrame) const {
    if (m_runs.empty() || outputFrame < m_runs.front().Output)
        return -1;
    // With runs {0, 0, 100} and {150, 100, 50}: PlayedBefore(120) gives 100, and PlayedBefore(160)
    // gives 110.
    qint64 played = m_runs.front().Stream;
    for (const Run& run : m_runs) {
        if (outputFrame < run.Output)
            break;
        played = run.Stream + std::min(outputFrame - run.Output, run.Count);
    }
    return played;
}

qint64 cStreamTimeline::CutAt(qint64 outputFrame) {
    const auto first = std::find_if(m_runs.begin(), m_runs.end(),
                                    [&](const Run& run) { return run.OutputEnd() > outputFrame; });
    if (first == m_runs.end())
        return -1;
    // The cut falls at or before this run's start, so the whole run goes and the stream resumes at
    // its first frame.
    if (first->Output >= outputFrame) {
        const qint64 resume = first->Stream;
        m_runs.erase(first, m_runs.end());
        return resume;
    }
    // The cut falls inside the run: with {100, 0, 50}, CutAt(120) leaves Count 20 and resumes at
    // stream frame 20.
    first->Count = outputFrame - first->Output;
    const qint64 resume = first->StreamEnd();
    m_runs.erase(first + 1, m_runs.end());
    return resume;
}

void cStreamTimeline::DropBefore(qint64 outputFrame) {
    const auto firstKept =
        std::find_if(m_runs.begin(), m_runs.end() - std::min<size_t>(m_runs.size(), 1),
                     [&](const Run& run) { return run.OutputEnd() > outputFrame; });
    m_runs.erase(m_runs.begin(), firstKept);
}
