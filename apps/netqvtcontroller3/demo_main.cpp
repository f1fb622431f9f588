#include "ControllerDemo.h"
#include "DataRootOwner.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QTimer>

#include <sys/prctl.h>

#include <csignal>
#include <unistd.h>

// "--setup" writes the controller's demo settings into the demo profile; "--feed" rewrites
// the demo control source at the start of every minute until it is stopped or the process
// that started it (the controller, which the script turned itself into) ends.
int main(int argc, char** argv) {
    // An administrator's run on an account's data root writes the account's files, as the account.
    QString why;
    if (!DataRootOwner::ActAsOwner(&why)) {
        QTextStream(stderr) << "The controller demo did not start: " << why << '\n';
        return 1;
    }
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--setup"))) {
        QString error;
        if (!ControllerDemo::Setup(ControllerDemo::kProfileName, &error)) {
            QTextStream(stderr) << "The controller demo could not be set up: " << error << '\n';
            return 1;
        }
        return 0;
    }
    if (!arguments.contains(QStringLiteral("--feed"))) {
        QTextStream(stdout) << "Usage: NetQVTControllerDemo --setup | --feed [<parent pid>]\n";
        return 0;
    }
    // "--feed <pid>": the process to outlive it never; one already gone ends the feeder at once.
    const qsizetype feed = arguments.indexOf(QStringLiteral("--feed"));
    const pid_t parent = feed + 1 < arguments.size() ? arguments.at(feed + 1).toInt() : getppid();
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
        return 0;
    QTimer minute;
    minute.setSingleShot(true);
    const auto next = [&minute] {
        ControllerDemo::WriteSource(QDateTime::currentDateTime());
        const QTime now = QTime::currentTime();
        minute.start((60 - now.second()) * 1000 - now.msec());
    };
    QObject::connect(&minute, &QTimer::timeout, next);
    next();
    return application.exec();
}
