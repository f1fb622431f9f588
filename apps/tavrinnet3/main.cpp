#include "ProgramStartup.h"
#include "WarmHeap.h"
#include "frmMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    WarmHeap::KeepFreedMemory();
    ProgramStartup::PrepareDisplay();
    QApplication application(argc, argv);
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    return ProgramStartup::RunMainWindow<frmMain>(QStringLiteral("TavrinNet3"));
}
