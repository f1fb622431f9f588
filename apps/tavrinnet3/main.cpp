#include "ProgramStartup.h"
#include "bwGeneral.h"
#include "cShutdownSignal.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    cShutdownSignal shutdownSignal;
    bwGeneral::WriteDebugLog(QStringLiteral("Start TavrinNet3"), 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());

    int result = 0;
    {
        frmMain mainWindow;
        bool closeRequested = false;
        QObject::connect(&shutdownSignal, &cShutdownSignal::Received, &mainWindow, [&] {
            if (mainWindow.IsLoaded()) {
                mainWindow.Unload();
                return;
            }
            // Still starting: a question on the way is answered as cancelled, and the
            // shut-down follows once the start-up has returned.
            closeRequested = true;
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        QObject::connect(&mainWindow, &frmMain::Unloaded, &application, &QApplication::quit,
                         Qt::QueuedConnection);
        if (!mainWindow.Load())
            result = 1;
        else if (closeRequested)
            mainWindow.Unload();
        else
            result = application.exec();
    }
    bwGeneral::WriteDebugLog(QStringLiteral("Finish TavrinNet3"), 5, bwGeneral::bwOutdent);
    return result;
}
