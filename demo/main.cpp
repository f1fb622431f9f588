#include "DemoProfile.h"

#include <QCoreApplication>
#include <QTextStream>

// Makes the demo profile under the data root unless it exists ("--force" makes it again), and
// the update information beside the program unless there is one.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help"))) {
        out << DemoProfile::Description() << '\n';
        return 0;
    }
    QString error;
    if (!DemoProfile::WriteUpdateInformation(&error)) {
        QTextStream(stderr) << "The demo's update information could not be written: " << error
                            << '\n';
        return 1;
    }
    if (DemoProfile::Exists() && !arguments.contains(QStringLiteral("--force")))
        return 0;
    if (!DemoProfile::Create({}, &error)) {
        QTextStream(stderr) << "The demo profile could not be made: " << error << '\n';
        return 1;
    }
    out << "Made the demo profile under the data root.\n";
    return 0;
}
