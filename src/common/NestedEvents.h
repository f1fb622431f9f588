#pragma once

#include <QObject>

#include <functional>

// Work that runs events from inside a handler (a dialog's own loop, or processEvents while it
// works) has its caller on the stack under whatever those events do. What lets go of objects
// wholesale (the program's unload) must not run there: the caller would go on with what was let
// go. Such work holds a Scope that says how to end it early, and that unload waits with
// AfterUnwinding until the stack is back at the main loop.
namespace NestedEvents {

class Scope {
public:
    // end ends the work early, as a cancel would; none when the work is short and ends anyway.
    explicit Scope(std::function<void()> end = {});
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Ends the work early, once.
    void End();

private:
    std::function<void()> m_end;
};

// Lets the pending events run once, as nested work that end ends early.
void RunPendingOnce(std::function<void()> end = {});

// Events run inside a dialog's own loop or a Scope.
bool Running();

// Runs then at once when nothing nested runs. Otherwise ends every Scope, closes every modal
// dialog and popup (answered as cancelled), and runs then once the stack is back at the main
// loop, unless context has gone first. A later call while one waits is dropped.
void AfterUnwinding(QObject* context, std::function<void()> then);

} // namespace NestedEvents
