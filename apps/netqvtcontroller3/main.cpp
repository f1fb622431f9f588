#include "ProgramApplication.h"
#include "ProgramStartup.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    ProgramStartup::PrepareDisplay();
    ProgramApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Network QVT Controller"));
    return ProgramStartup::RunMainWindow<controller::frmMain>(QStringLiteral("NetQVTController3"));
}
