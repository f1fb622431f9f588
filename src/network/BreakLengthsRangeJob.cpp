/*
 * Builds a break-lengths answer in timed slices. Each timer tick checks that someone still wants
 * the answer, reads days until the range ends or kSliceMs passes, and appends the new breaks. The
 * last slice emits Answered. A caller that no longer wants the answer gets Abandoned, and Cancel
 * silences both.
 */
#include "BreakLengthsRangeJob.h"

#include "BreakLengthsRange.h"
#include "ProtocolText.h"
#include "bwGeneral.h"

#include <QElapsedTimer>

#include <utility>

BreakLengthsRangeJob::BreakLengthsRangeJob(std::unique_ptr<BreakLengthsRange> range,
                                           const QString& keyword, std::function<bool()> wanted,
                                           QObject* parent)
    : HeldAnswer(parent), m_range(std::move(range)), m_answer(keyword),
      m_wanted(std::move(wanted)) {
    // A timer rather than a posted call: the event loop looks at the sockets before it fires.
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, &BreakLengthsRangeJob::readSlice);
}

BreakLengthsRangeJob::~BreakLengthsRangeJob() = default;

BreakLengthsRangeJob::StepGate& BreakLengthsRangeJob::stepGate() {
    // A single gate shared by every job.
    static StepGate gate;
    return gate;
}

BreakLengthsRangeJob::StepGate BreakLengthsRangeJob::SetStepGate(StepGate gate) {
    return std::exchange(stepGate(), std::move(gate));
}

void BreakLengthsRangeJob::Start() {
    m_nextSlice.start();
}

void BreakLengthsRangeJob::Cancel() {
    // Clearing m_wanted also stops a timeout that is already queued, which then returns at the
    // first check.
    m_nextSlice.stop();
    m_wanted = nullptr;
}

void BreakLengthsRangeJob::readSlice() {
    if (!m_wanted)
        return;
    if (!m_wanted()) {
        Cancel();
        emit Abandoned();
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    const StepGate& gate = stepGate();
    // At least one split's day in every slice, however slow the machine.
    do {
        // A closed gate reads nothing in this slice but still schedules the next one.
        if (gate && !gate())
            break;
        m_range->ReadNext();
    } while (!m_range->AtEnd() && elapsed.elapsed() < kSliceMs);
    writeNewBreaks();
    if (!m_range->AtEnd()) {
        m_nextSlice.start();
        return;
    }
    // Clearing m_wanted keeps a stray timeout from answering twice.
    m_wanted = nullptr;
    emit Answered(m_answer);
}

void BreakLengthsRangeJob::writeNewBreaks() {
    const QList<cSplits::BreakLengths>& breaks = m_range->Breaks();
    const QChar bar = QLatin1Char('|');
    // m_written carries over between slices, so each break is appended exactly once.
    for (; m_written < breaks.size(); ++m_written) {
        const cSplits::BreakLengths& lengths = breaks[m_written];
        m_answer += QLatin1Char(',') + bwGeneral::FormatISODateTime(lengths.Break) + bar +
                    ProtocolText::Single(lengths.ShortestLength) + bar +
                    ProtocolText::Single(lengths.LongestLength);
    }
}
