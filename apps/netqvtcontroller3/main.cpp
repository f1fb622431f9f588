#include "ProgramStartup.h"
#include "bwGeneral.h"
#include "cShutdownSignal.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Network QVT Controller"));
    cShutdownSignal shutdownSignal;
    bwGeneral::WriteDebugLog(QStringLiteral("Start NetQVTController3"), 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());

    int result = 0;
    {
        controller::frmMain mainWindow;
        bool closeRequested = false;
        QObject::connect(&shutdownSignal, &cShutdownSignal::Received, &mainWindow, [&] {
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
