/*
 * Holds one installed line writer and one error reporter behind a mutex and calls them on the main
 * thread. A call from another thread posts itself, with copies of its texts, to the application
 * object and returns at once. Handlers are copied under the lock and called outside it, so a
 * handler may report again or install others without waiting on that lock.
 */
#include "LogSink.h"

#include "ThreadHandOff.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace LogSink {
namespace {

struct Handlers {
    QMutex mutex;
    LineWriter writer;
    ErrorReporter reporter;
};

Handlers& handlers() {
    // Built on first use, before any report can reach it.
    static Handlers h;
    return h;
}

// True when the caller is not on the main thread and the call has been queued to it.
template <typename Call> bool queuedToMainThread(Call call) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the call runs on the calling thread.
    if (!app || QThread::currentThread() == app->thread())
        return false;
    ThreadHandOff::Post(app, std::move(call));
    return true;
}

} // namespace

void Install(LineWriter writer, ErrorReporter reporter) {
    QMutexLocker lock(&handlers().mutex);
    handlers().writer = std::move(writer);
    handlers().reporter = std::move(reporter);
}

void Write(const QString& text) {
    if (queuedToMainThread([text] { Write(text); }))
        return;
    LineWriter writer;
    {
        QMutexLocker lock(&handlers().mutex);
        writer = handlers().writer;
    }
    if (writer)
        writer(text);
}

void ReportError(const QString& action, const QString& description) {
    if (queuedToMainThread([action, description] { ReportError(action, description); }))
        return;
    ErrorReporter reporter;
    {
        QMutexLocker lock(&handlers().mutex);
        reporter = handlers().reporter;
    }
    if (reporter)
        reporter(action, description);
}

} // namespace LogSink
