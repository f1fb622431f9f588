// Logs lines to the debug log and to the communication log of the data folder given, says where
// they went, and then hangs as a user-interface thread can: it never returns to an event loop
// and logs nothing more, until it is killed.
#include "CommunicationLog_FN.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    const int lines = arguments[2].toInt();
    IGeneralUtility::SetDebugLevel(5);
    const QString communicationLog = CommunicationLog_FN::TodaysFileName(arguments[1]);
    QDir().mkpath(QFileInfo(communicationLog).absolutePath());
    for (int i = 1; i <= lines; ++i) {
        bwGeneral::WriteDebugLog(QStringLiteral("debug line %1").arg(i));
        CommunicationLog_FN::AppendLine(communicationLog, QStringLiteral("traffic line %1").arg(i));
    }
    std::printf("%s\n%s\n", qPrintable(bwGeneral::CurrentDebugLogFile()),
                qPrintable(communicationLog));
    std::fflush(stdout);
    for (;;)
        ::pause();
}
