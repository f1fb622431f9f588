// The network program's settings saved over and over: a process that saves a profile's settings
// while another program saves into the same profile. Reads the profile, says "ready", waits for a
// line on its standard input, then saves the given number of rounds, the round's number as the
// time-stretch adjustment, and says "saved <round>" after each save.
#include "LockWaitsAsLongAsHeld.h"
#include "cSettings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    cSettings settings;
    settings.ReadSettings(arguments[1]);
    std::puts("ready");
    std::fflush(stdout);
    char go[8];
    if (!std::fgets(go, sizeof go, stdin))
        return 2;
    const int rounds = arguments[2].toInt();
    const LockWaitsAsLongAsHeld waitsForTheController;
    for (int round = 1; round <= rounds; ++round) {
        settings.SetTimeStretchAdjustMS(round);
        QString profile = arguments[1];
        if (!settings.WriteSettings(profile))
            return 1;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
