#include "ProgramStartup.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    ProgramStartup::PrepareDisplay();
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Network QVT Controller"));
    return ProgramStartup::RunMainWindow<controller::frmMain>(QStringLiteral("NetQVTController3"));
}
