#pragma once

#include "HeldAnswer.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class BreakLengthsRange;

// Makes the answer to a range of break lengths, "<keyword>,<dt>|<shortest>|<longest>,...": reads
// the range and writes the answer in slices of at most kSliceMs, the event loop running between
// them, so that a year of log files does not keep the other peers waiting for their answers.
class BreakLengthsRangeJob : public HeldAnswer {
    Q_OBJECT
public:
    static constexpr qint64 kSliceMs = 5;
    // Asked before each split's day that any job reads: while it answers false the read waits
    // where it is, its slices still coming, so that tests can hold a read part way. An empty one
    // lets every day through, as the program does. Gives back the one it replaces.
    using StepGate = std::function<bool()>;
    static StepGate SetStepGate(StepGate gate);

    // Before each slice, wanted tells whether anyone still waits for the answer.
    BreakLengthsRangeJob(std::unique_ptr<BreakLengthsRange> range, const QString& keyword,
                         std::function<bool()> wanted, QObject* parent = nullptr);
    ~BreakLengthsRangeJob() override;

    void Start();
    // No slice is read from now on, and neither signal comes.
    void Cancel() override;

signals:
    void Answered(const QString& answer);
    // Nobody waits for the answer any more; nothing more is read.
    void Abandoned();

private:
    static StepGate& stepGate();
    void readSlice();
    // The breaks read since the last slice, onto the answer.
    void writeNewBreaks();

    std::unique_ptr<BreakLengthsRange> m_range;
    QString m_answer;
    qsizetype m_written = 0;
    std::function<bool()> m_wanted;
    QTimer m_nextSlice;
};
