/*
 * Runs work one slice per event-loop turn: Run drives slices from a zero-interval timer, and
 * StepWithin fills one slice with steps until a time budget runs out.
 */
#include "EventLoopSlices.h"

#include <QCoreApplication>
#include <QTimer>

namespace EventLoopSlices {

void Run(std::function<bool()> slice, std::function<void()> done) {
    // Parented to the application so the timer outlives this call; it deletes itself once slice
    // returns false.
    auto* turns = new QTimer(QCoreApplication::instance());
    QObject::connect(turns, &QTimer::timeout, turns,
                     [=, slice = std::move(slice), done = std::move(done)] {
                         if (slice())
                             return;
                         turns->stop();
                         turns->deleteLater();
                         if (done)
                             done();
                     });
    turns->start(0);
}

bool StepWithin(const std::function<bool()>& step, qint64 budgetNs,
                const std::function<qint64()>& clock) {
    const qint64 until = clock() + budgetNs;
    while (step()) {
        if (clock() >= until)
            return true;
    }
    return false;
}

} // namespace EventLoopSlices
