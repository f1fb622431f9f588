#pragma once

#include "cSplits.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class BreakLengthsRange;

// Reads a range of break lengths in slices of at most kSliceMs, the event loop running between
// them, so that a year of log files does not keep the other peers waiting for their answers.
class BreakLengthsRangeJob : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSliceMs = 5;

    // Before each slice, wanted tells whether anyone still waits for the answer.
    BreakLengthsRangeJob(std::unique_ptr<BreakLengthsRange> range, std::function<bool()> wanted,
                         QObject* parent = nullptr);
    ~BreakLengthsRangeJob() override;

    void Start();
    // No slice is read from now on, and neither signal comes.
    void Cancel();

signals:
    void Read(const QList<cSplits::BreakLengths>& breaks);
    // Nobody waits for the answer any more; nothing more is read.
    void Abandoned();

private:
    void readSlice();

    std::unique_ptr<BreakLengthsRange> m_range;
    std::function<bool()> m_wanted;
    QTimer m_nextSlice;
};
