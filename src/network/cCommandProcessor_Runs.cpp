// How the command processor carries its runs (cMacroRun): their start, the way from one line to
// the next through stored commands within one another, their waits and their end.
#include "cCommandProcessor.h"

#include "Clock.h"
#include "bwGeneral.h"
#include "cNetworkControl.h"
#include "cSettings.h"
#include "cSplits.h"

#include <algorithm>
#include <climits>

namespace {

// How often a wait on a state (a program that ends, a player that reaches its extro) looks.
constexpr qint64 kStatePollMs = 10;
// The reason logged when runs are ended because the processor closes or is destroyed.
const QString kClosing = QStringLiteral("the program closes");

} // namespace

// Guards one step of a run while its code is on the stack. It marks the run under way, the
// processor busy and the run's command current, and puts the earlier values back on leaving, so
// steps nest when a line runs events. m_steps counts live steps, and the last one to end calls
// afterSteps. That function erases finished runs and rearms the timer, so no Run is freed while a
// step still refers to it.
class cCommandProcessor::Step {
public:
    Step(cCommandProcessor& processor, Run& run)
        : m_processor(processor), m_run(run), m_wasUnderWay(run.underWay),
          m_wasBusy(processor.m_busy), m_command(processor.m_currentCommand) {
        ++m_processor.m_steps;
        m_run.underWay = true;
        m_processor.m_busy = true;
        m_processor.m_currentCommand = run.currentCommand;
    }
    ~Step() {
        m_run.underWay = m_wasUnderWay;
        m_processor.m_busy = m_wasBusy;
        m_processor.m_currentCommand = m_command;
        if (--m_processor.m_steps == 0)
            m_processor.afterSteps();
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

private:
    cCommandProcessor& m_processor;
    Run& m_run;
    bool m_wasUnderWay;
    bool m_wasBusy;
    QString m_command;
};

// afterSteps rearms the single-shot timer for the nearest wait. Clock::advanced also triggers a
// check, so waits are looked at when the clock moves as well as when the timer fires.
cCommandProcessor::cCommandProcessor(QObject* parent) : QObject(parent) {
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &cCommandProcessor::checkWaits);
    connect(&Clock::instance(), &Clock::advanced, this, &cCommandProcessor::checkWaits);
}

cCommandProcessor::~cCommandProcessor() {
    endRuns();
    if (gCommandProcessor == this)
        gCommandProcessor = nullptr;
}

std::int32_t cCommandProcessor::PerformCommand(const QString& commandReference,
                                               const QString& callingReference, bool silentMode,
                                               QObject* owner, Done done) {
    auto run = std::make_unique<Run>();
    run->currentCommand = commandReference;
    run->silent = silentMode;
    run->done = std::move(done);
    // The begin lambda captures by reference; this is sound because startRun calls it before
    // returning.
    return startRun(std::move(run), owner, [&](Run& started) {
        return startStoredCommand(started, commandReference, callingReference);
    });
}

std::int32_t cCommandProcessor::ProcessMacro(const QString& commandReference,
                                             const QString& fullCommand, bool silentMode,
                                             QObject* owner, Done done) {
    auto run = std::make_unique<Run>();
    // The run's command text is the reference and the full line joined by a colon, the form its
    // log entries show.
    run->currentCommand = commandReference + QLatin1Char(':') + fullCommand;
    run->silent = silentMode;
    run->done = std::move(done);
    return startRun(std::move(run), owner, [&](Run& started) {
        return processMacroInternal(started, commandReference, fullCommand);
    });
}

void cCommandProcessor::RunRemote(const QString& commandReference, const QString& fullCommand,
                                  QObject* owner, quint64 connection,
                                  std::function<void(bool succeeded)> done) {
    // Remote lines run only when splits exist and their network control settings allow remote
    // macros. A refusal still calls done with false.
    const bool allowed =
        m_services.Splits && m_services.Splits->Settings().NetworkControl().AllowRemoteMacros();
    const auto refuse = [&](const QString& why) {
        bwGeneral::WriteDebugLog(
            QStringLiteral("Failed - ") + why + QStringLiteral(": ") + fullCommand, -1);
        if (done)
            done(false);
    };
    if (!allowed)
        return refuse(QStringLiteral("remote macros are switched off"));
    // Only one line at a time may run per owner and connection; a second line while the first is
    // unfinished is refused.
    if (remoteLineUnderWay(owner, connection))
        return refuse(QStringLiteral("the connection's last line is still under way"));
    auto run = std::make_unique<Run>();
    run->currentCommand = commandReference + QLatin1Char(':') + fullCommand;
    run->remote = true;
    run->owner = owner;
    run->connection = connection;
    // done learns only whether the line succeeded: any result other than kSuccess, kExit included,
    // reports false.
    if (done)
        run->done = [done = std::move(done)](std::int32_t result) { done(result == kSuccess); };
    // The result is not returned here; the caller hears it through done.
    startRun(std::move(run), owner, [&](Run& started) {
        return processMacroInternal(started, commandReference, fullCommand);
    });
}

// Finished runs that are still waiting to be erased do not count.
bool cCommandProcessor::remoteLineUnderWay(const QObject* owner, quint64 connection) const {
    return std::any_of(m_runs.begin(), m_runs.end(), [&](const std::unique_ptr<Run>& run) {
        return run->remote && !run->finished && run->owner == owner &&
               run->connection == connection;
    });
}

void cCommandProcessor::endRuns() {
    // The extra step holds back erasing until every run has been ended. A run whose line is on the
    // stack only gets its reason here, and ends when settle resumes.
    ++m_steps;
    for (const std::unique_ptr<Run>& run : m_runs)
        endEarly(*run, kClosing);
    if (--m_steps == 0)
        afterSteps();
}

void cCommandProcessor::Close() {
    // Once closed, startRun refuses new runs and settle ends any run that resumes.
    m_closed = true;
    endRuns();
}

int cCommandProcessor::WaitingRuns() const {
    return static_cast<int>(std::count_if(m_runs.begin(), m_runs.end(), [](const auto& run) {
        return run->waiting && !run->finished;
    }));
}

std::int32_t cCommandProcessor::startRun(std::unique_ptr<Run> owned, QObject* owner,
                                         const std::function<std::int32_t(Run&)>& begin) {
    // A refused run still calls its done with kFail, and is then freed along with owned.
    if (m_closed) {
        bwGeneral::WriteDebugLog(
            QStringLiteral("Failed - the program closes: ") + owned->currentCommand, -1);
        if (owned->done)
            owned->done(kFail);
        return kFail;
    }
    // The reference stays valid after the move, because the Run lives on the heap and m_runs holds
    // it until afterSteps erases it.
    Run& run = *owned;
    m_runs.push_back(std::move(owned));
    if (owner) {
        // When the owner is destroyed the run is ended. Outside any step the finished run is
        // erased at once; inside one, it is erased when the step ends.
        run.ownerGone = connect(owner, &QObject::destroyed, this, [this, &run] {
            endEarly(run, QStringLiteral("its owner has gone"));
            if (m_steps == 0)
                afterSteps();
        });
    }
    const Step step(*this, run);
    // The Step lives through settle, so the run stays under way for its first line and everything
    // that line leads to.
    return settle(run, begin(run));
}

std::int32_t cCommandProcessor::settle(Run& run, std::int32_t result) {
    // kWaiting with run.waiting set means a wait was stored and checkWait resumes the run later.
    // kWaiting without it means a stored command pushed a frame, whose lines now follow. Any other
    // result runs the line's finishers, and with no frame left the run ends with that result.
    while (!run.finished) {
        // Ended while its line ran events (the program began to close under a box the line
        // showed): nothing after that line runs.
        if (m_closed || !run.endWhy.isEmpty()) {
            endNow(run, run.endWhy.isEmpty() ? kClosing : run.endWhy);
            break;
        }
        if (result == kWaiting) {
            if (run.waiting)
                return kWaiting;
            // A stored command was started: its lines follow.
            result = nextLine(run);
            continue;
        }
        result = finishLine(run, result);
        if (run.frames.empty()) {
            endRun(run, result);
            return result;
        }
        // An exit that outlasts the finishers stops the enclosing frame's remaining lines. In this
        // way it spreads outward frame by frame.
        if (result == kExit)
            run.frames.back().exit = true;
        result = nextLine(run);
    }
    // Reached only when the run was ended early.
    return kFail;
}

std::int32_t cCommandProcessor::nextLine(Run& run) {
    // Runs the frame's next non-empty line. When no line is left, or the frame was exited, it pops
    // the frame and returns kExit or kSuccess as the result of the line that started it.
    Run::Frame& frame = run.frames.back();
    while (!frame.exit && frame.next < frame.lines.size()) {
        const QString line = frame.lines[frame.next++];
        if (line.isEmpty())
            continue;
        // Finishers added from here on belong to this line.
        frame.base = run.finishers.size();
        // A copy: the frame goes should the run be ended while the line runs.
        const QString reference = frame.reference;
        return processMacroInternal(run, reference, line);
    }
    const std::int32_t result = frame.exit ? kExit : kSuccess;
    run.frames.pop_back();
    return result;
}

std::int32_t cCommandProcessor::finishLine(Run& run, std::int32_t result) {
    // With no frame every finisher belongs to the line. E.g. with base 2 and four finishers,
    // finishers 2 and 3 run in order, each given the result of the one before, and the list
    // shrinks back to 2.
    const size_t base = run.frames.empty() ? 0 : run.frames.back().base;
    // The innermost part of the line was kept first, and finishes first.
    std::vector<cMacroRun::Finisher> left(std::make_move_iterator(run.finishers.begin() + base),
                                          std::make_move_iterator(run.finishers.end()));
    run.finishers.resize(base);
    for (const cMacroRun::Finisher& finisher : left)
        result = finisher(result, false);
    return result;
}

std::int32_t cCommandProcessor::then(Run& run, std::int32_t result, cMacroRun::Finisher finisher) {
    if (result != kWaiting)
        return finisher(result, false);
    run.finishers.push_back(std::move(finisher));
    return kWaiting;
}

void cCommandProcessor::endRun(Run& run, std::int32_t result) {
    run.finished = true;
    run.waiting = false;
    // done is moved out before the call, so it runs at most once; finished is already set while it
    // runs.
    if (const Done done = std::move(run.done))
        done(result);
}

void cCommandProcessor::endEarly(Run& run, const QString& why) {
    if (run.finished)
        return;
    // Its line is on the stack and goes on once the events it runs are over: the run ends
    // there (settle).
    if (run.underWay) {
        if (run.endWhy.isEmpty())
            run.endWhy = why;
        return;
    }
    endNow(run, why);
}

void cCommandProcessor::endNow(Run& run, const QString& why) {
    if (run.finished)
        return;
    bwGeneral::WriteDebugLog(QStringLiteral("Macro ended where it stood (") + why +
                                 QStringLiteral("): ") + run.currentCommand,
                             -1);
    run.finished = true;
    run.waiting = false;
    // A run ended here never reports through done.
    run.done = nullptr;
    // The lines under way close their log entries, the innermost first.
    std::vector<size_t> starts{0};
    for (const Run::Frame& frame : run.frames)
        starts.push_back(frame.base);
    size_t end = run.finishers.size();
    // starts holds 0 and each frame's base, and the walk goes from the last start back. Finishers
    // from each start up to the previous end run with kExit and true. E.g. five finishers with
    // bases 1 and 3 run 3 and 4, then 1 and 2, then 0, and std::min keeps a base past the end from
    // overrunning.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        for (size_t i = std::min(*start, end); i < end; ++i)
            run.finishers[i](kExit, true);
        end = std::min(*start, end);
    }
    run.finishers.clear();
    run.frames.clear();
}

std::int32_t
cCommandProcessor::waitFor(Run& run, std::function<bool()> over, qint64 boundMs,
                           std::function<std::int32_t(Run&, bool reached)> afterwards) {
    // A state that already holds continues at once, with no wait stored. A null over makes the
    // wait a pure timeout.
    if (over && over())
        return afterwards(run, true);
    // The deadline is on the monotonic clock. A negative bound counts as 0, so such a wait ends at
    // the next check.
    run.wait = {std::move(over), Clock::monotonicMs() + std::max<qint64>(0, boundMs),
                std::move(afterwards)};
    run.waiting = true;
    return kWaiting;
}

void cCommandProcessor::checkWaits() {
    // The extra step holds back erasing until every waiting run has been checked.
    ++m_steps;
    std::vector<Run*> waiting;
    for (const std::unique_ptr<Run>& run : m_runs) {
        if (run->waiting && !run->finished)
            waiting.push_back(run.get());
    }
    // A run that ends meanwhile stays until the last step is over.
    for (Run* run : waiting)
        checkWait(*run);
    if (--m_steps == 0)
        afterSteps();
}

void cCommandProcessor::checkWait(Run& run) {
    if (!run.waiting || run.finished)
        return;
    // If the state is not reached and the deadline has not passed, the run keeps waiting.
    const bool reached = run.wait.over && run.wait.over();
    if (!reached && Clock::monotonicMs() < run.wait.deadlineMs)
        return;
    // The wait is cleared before afterwards runs, so afterwards may store a new wait for the same
    // run.
    const auto afterwards = std::move(run.wait.then);
    run.wait = {};
    run.waiting = false;
    const Step step(*this, run);
    settle(run, afterwards(run, reached));
}

void cCommandProcessor::afterSteps() {
    // Finished runs are erased only here, with their owner connection dropped first.
    for (auto it = m_runs.begin(); it != m_runs.end();) {
        if ((*it)->finished) {
            disconnect((*it)->ownerGone);
            it = m_runs.erase(it);
        } else {
            ++it;
        }
    }
    const qint64 now = Clock::monotonicMs();
    qint64 next = -1;
    for (const std::unique_ptr<Run>& run : m_runs) {
        if (!run->waiting)
            continue;
        // A state wait is polled every kStatePollMs but never past its deadline, and a timeout
        // fires only at its deadline. E.g. with now 1000 and deadline 1500, a state wait is due at
        // 1010 and a timeout at 1500. The timer is set for the nearest due time, or stopped when
        // nothing waits.
        const qint64 due = run->wait.over ? std::min(now + kStatePollMs, run->wait.deadlineMs)
                                          : run->wait.deadlineMs;
        next = next < 0 ? due : std::min(next, due);
    }
    if (next < 0)
        m_waitTimer.stop();
    else
        m_waitTimer.start(static_cast<int>(std::clamp<qint64>(next - now, 0, INT_MAX)));
}
