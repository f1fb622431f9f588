/*
 * Counts every event delivered and tracks how deeply deliveries nest on each thread. A QTimer's
 * timer event skips QApplication's widget delivery.
 */
#include "ProgramApplication.h"

#include <QTimer>

namespace {
// The events the calling thread is delivering, one within the other.
thread_local int tDeliveries = 0;

struct Delivering {
    Delivering() { ++tDeliveries; }
    ~Delivering() { --tDeliveries; }
};
} // namespace

bool ProgramApplication::DeliveringWithinAnother() {
    // The current delivery counts itself, so 1 means outermost and 2 or more means nested.
    return tDeliveries > 1;
}

ProgramApplication::ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ProgramApplication::notify(QObject* receiver, QEvent* event) {
    m_eventsDelivered.fetch_add(1, std::memory_order_relaxed);
    const Delivering delivering;
    if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(receiver))
        return QCoreApplication::notify(receiver, event);
    return QApplication::notify(receiver, event);
}
