#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

// Runs the event loop until the condition holds; false after the timeout. Unlike qWaitFor it
// never sleeps between rounds, so that data moves through the links at their own speed.
inline bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition())
        return true;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (condition() || elapsed.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(1);
    loop.exec();
    return condition();
}
