#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class NetworkProgramUnderTest;

// The network program's start as the play-out system sees it on the control link: its status
// asked one question after the other from the moment the program listens until its window has
// shown, the item store's first read is in and the start's own work is done (its debug log says
// each), and for a few seconds after: what comes of the read, taken in on the main thread, comes
// after the store answers.
namespace ControlLinkStart {

struct Watched {
    // How long each status answer took, in order; when the slowest was asked, after the link
    // was up.
    std::vector<double> AnswerMs;
    double SlowestAtMs = 0.0;
    // When the window showed, the read was in and the start's memory had settled, after the link
    // was up.
    qint64 ShownMs = -1;
    qint64 ReadInMs = -1;
    qint64 SettledMs = -1;
    // Work waited for the store's first read; otherwise the read was in before it was asked for.
    bool WaitedForTheStore = false;
    // Questions answered while the store's first read was still out, in a start where work
    // waited for it: the debug log did not say the store answers yet. None where nothing waited.
    int AnsweredWhileWaiting = 0;
    // When the link came up, on the steady clock (std::chrono::steady_clock, in ns).
    qint64 UpAtNs = 0;
    // The debug log says the window showed before the work that waited for the read ran.
    bool WindowBeforeRead = false;
    // Why the watch could not go to its end; empty when it did.
    QString Failure;
};

// Watches the started program on its control link at address:port, asking for askPastMs more
// once the read is in and the memory settled.
Watched Watch(const NetworkProgramUnderTest& program, const QString& address, quint16 port,
              int askPastMs = 3000);

} // namespace ControlLinkStart
