#include "EventLoopSlices.h"

#include <QCoreApplication>
#include <QTimer>

namespace EventLoopSlices {

void Run(std::function<bool()> slice, std::function<void()> done) {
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

} // namespace EventLoopSlices
