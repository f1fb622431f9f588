#pragma once

#include "BenchSupport.h"
#include "PrivateSoundServer.h"
#include "VirtualDisplay.h"

#include <QStringList>

#include <cstdio>
#include <functional>

// The cases of a bench of the network program's windows, its sound device open on a private
// PulseAudio server: off screen, then on an X display of the bench's own when the caller names
// one (--display=:<n>). measureCase(title, display) measures one case, an empty display being
// off screen, and gives its exit status (see BenchSupport). Returns the bench's exit status.
inline int RunDisplayCases(const QStringList& arguments,
                           const std::function<int(const char*, const QString&)>& measureCase) {
    PrivateSoundServer server;
    if (!server.IsRunning())
        return BenchSupport::cannotMeasure("no private PulseAudio server runs here");
    int status = measureCase("off screen", QString());
    const QString display = BenchSupport::option(arguments, QStringLiteral("--display"), {});
    if (display.isEmpty()) {
        std::printf("no X display given (--display=:<n>): measured off screen only\n");
    } else {
        VirtualDisplay x(display);
        if (!x.IsRunning())
            return BenchSupport::combinedStatus(
                status, BenchSupport::cannotMeasure("Xvfb did not start on the display given"));
        const QByteArray title = "on the X display " + display.toLatin1();
        status = BenchSupport::combinedStatus(status, measureCase(title.constData(), display));
    }
    return status;
}
