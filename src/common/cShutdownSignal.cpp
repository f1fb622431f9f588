#include "cShutdownSignal.h"

#include "bwGeneral.h"

#include <QSocketNotifier>

#include <csignal>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// An event counter rather than a socket pair: the event loop looks at it on every wake-up, and
// a counter is the cheapest thing to look at.
int gSignalEvent = -1;

void onSignal(int) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(gSignalEvent, &one, sizeof one);
}

} // namespace

cShutdownSignal::cShutdownSignal(QObject* parent) : QObject(parent) {
    if (gSignalEvent < 0)
        gSignalEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (gSignalEvent < 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(gSignalEvent, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &cShutdownSignal::onReadable);
}

cShutdownSignal::~cShutdownSignal() = default;

void cShutdownSignal::onReadable() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(gSignalEvent, &count, sizeof count);
    bwGeneral::WriteDebugLog(QStringLiteral("Signal received: closing"));
    emit Received();
}
