#include "ProgramApplication.h"
#include "ProgramStartup.h"
#include "WarmHeap.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    WarmHeap::KeepFreedMemory();
    ProgramStartup::PrepareDisplay();
    ProgramApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    return ProgramStartup::RunMainWindow<frmMain>(QStringLiteral("TavrinNet3"));
}
