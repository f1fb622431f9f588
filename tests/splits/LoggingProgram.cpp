// Logs lines to the debug log and to the communication log of the data folder given and says
// where they went, right after the last call returned. Then, as the last argument says:
// "hang"      hangs as a user-interface thread can: it never returns to an event loop and logs
//             nothing more, until it is killed;
// "end"       ends at once, leaving the lines to the end of the process;
// "abort"     aborts at once;
// "segfault"  writes where no memory is, at once.
#include "CommunicationLog_FN.h"
#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void writeWhereNoMemoryIs() {
    // Aligned and not null, so that only the access itself fails; read at run time, so that the
    // compiler takes it for any address.
    volatile std::uintptr_t nowhere = 16;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
    std::abort(); // not reached
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const int lines = arguments[2].toInt();
    const QString then = arguments[3];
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
    if (then == QLatin1String("abort"))
        std::abort();
    if (then == QLatin1String("segfault"))
        writeWhereNoMemoryIs();
    while (then == QLatin1String("hang"))
        ::pause();
    return 0;
}
