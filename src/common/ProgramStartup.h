#pragma once

#include "DataRootOwner.h"
#include "IdleMemory.h"
#include "WarmHeap.h"
#include "bwGeneral.h"
#include "cShutdownSignal.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstddef>

// What both programs do first: name themselves, read the debug settings from the command line
// or the registry, and keep the command line as their start-up options.
namespace ProgramStartup {

// The heap a program makes ready once its main window is shown and keeps (see WarmHeap).
inline constexpr std::size_t kWarmHeapBytes = 16u << 20;
// The debug line once that heap is touched and the start-up's pages are marked unused: from
// then on the program's resident memory grows only with what it takes in.
inline const QString kMemorySettledLine = QStringLiteral("Memory settled");

// Before the application is made. On an X display the window's pictures go to the server
// without shared memory: with it, a repaint of a spot the server may still be reading waits for
// a round trip first, and the clock repaints its spot every second. What the programs repaint
// is small. A setting of the user's own stays.
void PrepareDisplay();

// First of all, before the application and any thread: a run with more rights than the data
// root's owner takes the owner's identity for good (DataRootOwner). False, said on standard
// error, when it could not be taken whole: the program does not run then.
bool ActAsDataRootOwner(const QString& productName);

void Initialise(const QString& programName, const QString& title);

// A profile name becomes a folder name: it must be a plain name, without "/", "\" or "..".
bool IsPlainProfileName(const QString& name);
// What the user is told when the program will not start on such a name.
QString RefusedProfileMessage(const QString& name, const QString& productName);

// Why a start-up was refused, in words for the user, and whether a message box has told the
// user already.
struct Refusal {
    QString reason;
    bool told = false;
};

// A platform without a real screen (offscreen, minimal): nobody could answer a window there.
bool IsHeadless(const QString& platformName);
bool IsHeadless();
// A signal to end the program arrived while it was starting: the start-up ends as cancelled.
void SetShutdownRequested(bool requested = true);
bool ShutdownRequested();
// Says why the program will not start: on standard error and in the debug log always, and in a
// message box in a window session (not headless) when no box said so yet. After a signal to
// end the program the signal is the reason, and no box waits for an answer.
void ReportRefusedStart(const QString& productName, const Refusal& refusal, bool windowSession);
// The text of both: "<product> did not start: <reason>".
QString RefusedStartText(const QString& productName, const QString& reason);
// The reason when the profile's settings could not be read and their dialog was cancelled,
// with the files that could not be read and why (readRefusal) when there were any.
QString CancelledSettingsReason(const QString& profileName, const QString& readRefusal);

// The action of the shared error report that says a save stopped before this run that the
// start could not make whole.
inline const QString kStoppedSaveAction = QStringLiteral("finishing a save that was stopped");
// From the start of the start-up on, error reports keep their boxes (HeldErrorBoxes).
void HoldErrorBoxes();
// Ends the hold and says each error report it kept: in a box in a window session, on
// standard error where no window is (headless), as nobody could answer a box there.
void ReportHeldErrors(bool windowSession);
// Once the start-up's work is done, so that the station runs behind the boxes while they wait
// for their OK: ends the hold and says each error report it kept, then each save stopped before
// this run that the clear-up of the program's folders kept for the user (StoppedSaveNotice),
// naming its files: in the debug log always, and in a box in a window session.
void ReportHeldNotices(bool windowSession);

// At the end, once everything that logs has let go: the lines the disk refused until then,
// the debug log's among them, are kept where the account can write (UnwrittenLines), and
// what was kept, how many as-run records and where, is said on standard error and, to the
// operator who asked for the end, in a box (tell). A signal's end waits for nobody.
void SayWhatWasKeptAside(bool tell);

// Below this width (in pixels) neither program's window fits on the screen.
inline constexpr int kMinimumScreenWidth = 1000;
// A platform without a real screen (offscreen, minimal) runs the program headless: never too
// narrow.
bool ScreenTooNarrow(const QString& platformName, int screenWidth);
// The same for the primary screen.
bool ScreenTooNarrow();

// Runs the program's main window from its load to its unload between the program's "Start" and
// "Finish" debug lines. SIGTERM and SIGINT unload it, also while it is still starting: a dialog
// on the way is closed (answered as cancelled) and the unload follows once the start-up has
// returned. The heap is made ready once the window is shown, so the start-up does not wait for
// it; then what the start-up touched is marked unused (see IdleMemory), and the debug log says
// so (kMemorySettledLine). Returns the program's exit code.
template <class MainWindow> int RunMainWindow(const QString& programName) {
    cShutdownSignal shutdownSignal;
    bwGeneral::WriteDebugLog(QStringLiteral("Start ") + programName, 5, bwGeneral::bwIndent);
    bwGeneral::WriteDebugLog(QStringLiteral("Command line: ") + bwGeneral::CommandLine());
    if (const QString identity = DataRootOwner::Decision(); !identity.isEmpty())
        bwGeneral::WriteDebugLog(identity);
    int result = 0;
    {
        MainWindow mainWindow;
        bool closeRequested = false;
        bool mainLoopRunning = false;
        QObject::connect(&shutdownSignal, &cShutdownSignal::Received, &mainWindow, [&] {
            // Until the main loop runs, the start-up is on the stack under whatever loop
            // delivered the signal (a box it opened): the unload waits for it to return.
            if (mainLoopRunning) {
                mainWindow.Unload();
                // The end's own last box (SayWhatWasKeptAside) waits for nobody either.
                if (QWidget* dialog = QApplication::activeModalWidget())
                    dialog->close();
                return;
            }
            closeRequested = true;
            SetShutdownRequested();
            if (QWidget* dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        QObject::connect(&mainWindow, &MainWindow::Unloaded, qApp, &QApplication::quit,
                         Qt::QueuedConnection);
        if (!mainWindow.Load()) {
            result = 1;
        } else if (closeRequested) {
            mainWindow.Unload();
        } else {
            WarmHeap::ReserveInSlices(kWarmHeapBytes, [] {
                IdleMemory::MarkUnusedInSlices(
                    [] { bwGeneral::WriteDebugLog(kMemorySettledLine); });
            });
            mainLoopRunning = true;
            result = QApplication::exec();
        }
    }
    bwGeneral::WriteDebugLog(QStringLiteral("Finish ") + programName, 5, bwGeneral::bwOutdent);
    return result;
}

} // namespace ProgramStartup
