#include "ProgramStartup.h"
#include "bwGeneral.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    bwGeneral::WriteDebugLog(QStringLiteral("Start TavrinNet3"), 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());
    bwGeneral::WriteDebugLog(QStringLiteral("Finish TavrinNet3"), 5, bwGeneral::bwOutdent);
    return 0;
}
