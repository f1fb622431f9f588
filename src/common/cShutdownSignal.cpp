#include "cShutdownSignal.h"

#include "bwGeneral.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gSignalSockets[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalSockets[0], &byte, 1);
}

} // namespace

cShutdownSignal::cShutdownSignal(QObject* parent) : QObject(parent) {
    if (gSignalSockets[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    m_notifier = std::make_unique<QSocketNotifier>(gSignalSockets[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &cShutdownSignal::onReadable);
}

cShutdownSignal::~cShutdownSignal() = default;

void cShutdownSignal::onReadable() {
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(gSignalSockets[1], &byte, 1);
    bwGeneral::WriteDebugLog(QStringLiteral("Signal received: closing"));
    emit Received();
}
