#include "NestedEvents.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace NestedEvents {

namespace {

// The main loop is level 1; a dialog's exec adds one.
constexpr int kMainLoopLevel = 1;
// How soon a waiting unload looks again whether the stack has unwound.
constexpr int kUnwindCheckMs = 10;

std::vector<Scope*>& scopes() {
    static std::vector<Scope*> held;
    return held;
}

struct Pending {
    QPointer<QObject> context;
    std::function<void()> then;
    bool waiting = false;
};

Pending& pending() {
    static Pending waiting;
    return waiting;
}

void endNestedWork() {
    // A scope's end may close a dialog whose handlers end further scopes: end a copy.
    const std::vector<Scope*> held = scopes();
    for (Scope* scope : held) {
        if (std::find(scopes().begin(), scopes().end(), scope) != scopes().end())
            scope->End();
    }
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    // A dialog's close may delete others (or itself): each is looked at only while it lives.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        windows.append(widget);
    for (const QPointer<QWidget>& widget : windows) {
        if (widget && widget->isVisible() && widget->isModal())
            widget->close();
    }
}

void checkUnwound() {
    Pending& waiting = pending();
    if (!waiting.waiting)
        return;
    if (Running()) {
        // A dialog may have opened on the way out (a cancel's own message): it is closed too.
        endNestedWork();
        QTimer::singleShot(kUnwindCheckMs, qApp, checkUnwound);
        return;
    }
    waiting.waiting = false;
    const std::function<void()> then = std::move(waiting.then);
    if (waiting.context)
        then();
}

} // namespace

Scope::Scope(std::function<void()> end) : m_end(std::move(end)) {
    scopes().push_back(this);
}

Scope::~Scope() {
    std::erase(scopes(), this);
}

void Scope::End() {
    if (const std::function<void()> end = std::exchange(m_end, nullptr))
        end();
}

void RunPendingOnce(std::function<void()> end) {
    const Scope running(std::move(end));
    QCoreApplication::processEvents();
}

bool Running() {
    return !scopes().empty() || QThread::currentThread()->loopLevel() > kMainLoopLevel;
}

void AfterUnwinding(QObject* context, std::function<void()> then) {
    if (!Running()) {
        then();
        return;
    }
    Pending& waiting = pending();
    if (waiting.waiting)
        return;
    waiting = {context, std::move(then), true};
    // First: what the ending opens (a cancel's own message) is looked at from inside it.
    QTimer::singleShot(0, qApp, checkUnwound);
    endNestedWork();
}

} // namespace NestedEvents
