#include "ProgramStartup.h"
#include "bwGeneral.h"
#include "frmMain.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT reach the event loop through a socket pair, so the shut-down runs on the
// main thread in its usual order.
int gSignalSockets[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(gSignalSockets[0], &byte, 1);
}

void installSignalHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Network QVT Controller"));
    installSignalHandlers();
    bwGeneral::WriteDebugLog(QStringLiteral("Start NetQVTController3"), 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());

    int result = 0;
    {
        controller::frmMain mainWindow;
        QSocketNotifier signalNotifier(gSignalSockets[1], QSocketNotifier::Read);
        bool closeRequested = false;
        QObject::connect(&signalNotifier, &QSocketNotifier::activated, &mainWindow, [&] {
            char byte = 0;
            [[maybe_unused]] const auto read = ::read(gSignalSockets[1], &byte, 1);
            bwGeneral::WriteDebugLog(QStringLiteral("Signal received: closing"));
            if (mainWindow.IsLoaded()) {
                mainWindow.Unload();
                return;
            }
            // Still starting: the settings dialog on the way is cancelled, and the shut-down
            // follows once the start-up has returned.
            closeRequested = true;
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        QObject::connect(&mainWindow, &controller::frmMain::Unloaded, &application,
                         &QApplication::quit, Qt::QueuedConnection);
        if (!mainWindow.Load())
            result = 1;
        else if (closeRequested)
            mainWindow.Unload();
        else
            result = application.exec();
    }
    bwGeneral::WriteDebugLog(QStringLiteral("Finish NetQVTController3"), 5, bwGeneral::bwOutdent);
    return result;
}
