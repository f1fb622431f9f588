#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// One macro that the command processor carries out: a line, or a stored command with the stored
// commands it runs within one another. A run never waits in an event loop of its own: its wait
// is kept with it and the processor's timer carries it on from there, so that nothing of it
// stands on the stack while it waits, and whatever goes meanwhile cannot be under it when it
// goes on.
//
// What a run may do travels with it: a line that came from a remote client is limited to the
// remote word set, and whatever else runs meanwhile keeps its own.
struct cMacroRun {
    using Result = std::int32_t;
    // What is left to do of a line or a stored command under way once its result is known: it
    // takes that result and gives the one of the line. ended: the run was ended first (the
    // program closes, or the run's owner has gone); only the log is finished then.
    using Finisher = std::function<Result(Result result, bool ended)>;
    // Hears the result of the whole run.
    using Done = std::function<void(Result result)>;

    // A stored command of lines under way.
    struct Frame {
        QString reference;
        QStringList lines;
        qsizetype next = 0;
        // A line ended with kExit: the command's other lines do not run.
        bool exit = false;
        // The finishers of the line under way lie above this index.
        size_t base = 0;
    };

    // What the run waits for: over() (none: only the time) or the deadline, whichever comes
    // first; then() takes whether over() held and gives the line's result, or starts a further
    // wait.
    struct Wait {
        std::function<bool()> over;
        qint64 deadlineMs = 0;
        std::function<Result(cMacroRun& run, bool reached)> then;
    };

    // The line or command shown as the processor's current command while the run is at work.
    QString currentCommand;
    bool silent = true;
    // The run's own line came from a remote client: the owner it was given (a split window's
    // server) and which of the owner's connections sent it.
    bool remote = false;
    const QObject* owner = nullptr;
    quint64 connection = 0;
    Done done;
    std::vector<Frame> frames;
    std::vector<Finisher> finishers;
    Wait wait;
    bool waiting = false;
    // Ended (done, or ended early): the processor lets it go once no step of it is under way.
    bool finished = false;
    // A step of it is on the stack. A line there may run events (a box it shows): whatever ends
    // the run meanwhile leaves why here, and the run ends where it stands once the line returns.
    bool underWay = false;
    QString endWhy;
    QMetaObject::Connection ownerGone;

    // The limited word set holds for the remote line itself and what it runs in place (an IF's
    // line); a stored command is the operator's own and has the full word set.
    bool Limited() const { return remote && frames.empty(); }
};
