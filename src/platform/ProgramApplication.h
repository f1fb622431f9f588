#pragma once

#include <QApplication>

#include <atomic>

// The application object the programs run on. A running program wakes about ten times a second
// for its timers alone; QApplication::notify puts every one of those timer events through the
// gesture manager's look-ups (any scroll area creates it) before delivering it, although a
// timer is never a gesture. A QTimer's own event goes the way QCoreApplication delivers it:
// through the application's and the timer's event filters to the timer. Every other event goes
// the widgets' way, as before.
class ProgramApplication : public QApplication {
    Q_OBJECT

public:
    ProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Every event delivered so far, in any thread. All the program's work runs in the handling
    // of an event, so a count that moved only by a timer's own event says nothing else has run
    // since.
    quint64 EventsDelivered() const { return m_eventsDelivered.load(std::memory_order_relaxed); }
    // True within the handling of an event that itself runs within another's (a modal dialog's
    // loop, a handler's processEvents): that other handler may go on changing things once it
    // has control again, with no event of its own.
    static bool DeliveringWithinAnother();

private:
    std::atomic<quint64> m_eventsDelivered{0};
};
