#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class NetworkProgramUnderTest;

// The network program's start as the play-out system sees it on the control link: its status
// asked one question after the other from the moment the program listens until its window has
// shown and the item store's first read is in (its debug log says both), and a while after.
namespace ControlLinkStart {

struct Watched {
    // How long each status answer took, in order.
    std::vector<double> AnswerMs;
    // When the window showed and the read was in, after the link was up.
    qint64 ShownMs = -1;
    qint64 ReadInMs = -1;
    // Work waited for the store's first read; otherwise the read was in before it was asked for.
    bool WaitedForTheStore = false;
    // The debug log says the window showed before the work that waited for the read ran.
    bool WindowBeforeRead = false;
    // Why the watch could not go to its end; empty when it did.
    QString Failure;
};

// Watches the started program on its control link at address:port; answersAfter more questions
// once the read is in.
Watched Watch(const NetworkProgramUnderTest& program, const QString& address, quint16 port,
              int answersAfter = 50);

} // namespace ControlLinkStart
