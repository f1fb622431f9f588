#include "ProgramApplication.h"
#include "ProgramStartup.h"
#include "TavrinNet3_FN.h"
#include "ThreadPriority.h"
#include "WarmHeap.h"
#include "cPlayoutGeneral.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    // Before any start-up work: the catalogue's read and the window take the session's share.
    // The debug log says what the session has once it is open.
    ThreadPriority::RaiseSession();
    // An administrator's run on an account's data root goes on as that account, before any
    // thread or file. The levels first: this thread's, and the right of the threads it starts
    // to theirs.
    ThreadPriority::RaiseCallingThread();
    ThreadPriority::KeepRightToRaise();
    if (!ProgramStartup::ActAsDataRootOwner(TavrinNet3_FN::kProductName))
        return 1;
    WarmHeap::KeepFreedMemory();
    ProgramStartup::PrepareDisplay();
    ProgramApplication application(argc, argv);
    // A station's catalogue of carts is large: it is read while the program starts. Not before
    // the application exists: the first thread to touch Qt becomes its main thread.
    cPlayoutGeneral::ReadItemStoreAhead();
    ProgramStartup::Initialise(QStringLiteral("TavrinNet3"), QStringLiteral("Tavrin Network"));
    return ProgramStartup::RunMainWindow<frmMain>(QStringLiteral("TavrinNet3"));
}
