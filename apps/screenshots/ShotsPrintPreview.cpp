// The print preview window as start-up and the Help menu show the update information.
#include "Screenshots.h"

#include "DataRoot.h"
#include "frmPrintPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>

// Writes a small RTF file into the program folder, making the folder first. The shot fails if the
// file cannot be opened for writing.
TAVRIN_SCREENSHOT("print-preview") {
    const QString file = DataRoot::programFolder() + QStringLiteral("/UPDATES.RTF");
    QDir().mkpath(DataRoot::programFolder());
    QFile updates(file);
    if (!updates.open(QIODevice::WriteOnly))
        return false;
    updates.write(
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
        "{\\b\\fs24 Tavrin Network v3.5}\\par\\par "
        "{\\b New in this version}\\par "
        "\\bullet\\tab Breaks that start late are dropped with one line in the "
        "communication log, and the next break is cued.\\par "
        "\\bullet\\tab The idle program checks the clock once a tick.\\par "
        "\\bullet\\tab Update information like this opens once after each change.\\par\\par "
        "{\\b Fixed}\\par "
        "\\bullet\\tab A split window no longer redraws its log when nothing changed.\\par "
        "\\bullet\\tab Caf\\'e9 names and \\u8364? prices show as written.\\par}");
    // The file is closed before DisplayFile, so all its bytes are on disk when the preview reads
    // it.
    updates.close();
    frmPrintPreview::DisplayFile(file, QStringLiteral("Tavrin Update Information"), 0, true);
    // The window that DisplayFile opened is fetched through Loaded; if there is none, the shot
    // fails.
    frmPrintPreview* window = frmPrintPreview::Loaded();
    if (!window)
        return false;
    QApplication::processEvents();
    const bool saved = Screenshots::Save(*window, QStringLiteral("print-preview"));
    // The window is unloaded only after the picture is taken, whatever Save returned.
    frmPrintPreview::UnloadLoaded();
    return saved;
}
