#pragma once

#include <QApplication>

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
};
