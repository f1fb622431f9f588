// Logs lines to the debug log and to the communication log of the data folder given and says
// where they went. Then, with "hang", it hangs as a user-interface thread can: it never returns
// to an event loop and logs nothing more, until it is killed; with "end" it ends at once,
// leaving the lines to the end of the process.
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
    if (arguments.size() != 4)
        return 2;
    const int lines = arguments[2].toInt();
    const bool hang = arguments[3] == QLatin1String("hang");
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
    while (hang)
        ::pause();
    return 0;
}
