#include "ProgramStartup.h"
#include "bwGeneral.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Tavrin Network QVT Controller"));
    bwGeneral::WriteDebugLog(QStringLiteral("Start NetQVTController3"), 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());
    bwGeneral::WriteDebugLog(QStringLiteral("Finish NetQVTController3"), 5, bwGeneral::bwOutdent);
    return 0;
}
