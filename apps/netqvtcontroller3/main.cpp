#include "NetQVTController3_FN.h"
#include "ProgramApplication.h"
#include "ProgramStartup.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    // An administrator's run on an account's data root goes on as that account, before any
    // thread or file.
    if (!ProgramStartup::ActAsDataRootOwner(NetQVTController3_FN::kProductName))
        return 1;
    ProgramStartup::PrepareDisplay();
    ProgramApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("NetQVTController3"),
                               QStringLiteral("Network QVT Controller"));
    return ProgramStartup::RunMainWindow<controller::frmMain>(QStringLiteral("NetQVTController3"));
}
