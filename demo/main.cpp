#include "DataRootOwner.h"
#include "DemoProfile.h"

#include <QCoreApplication>
#include <QTextStream>

// Makes the demo profile under the data root unless it exists ("--force" makes it again, with
// "--splits=<n>" splits), and the update information beside the program unless there is one.
int main(int argc, char** argv) {
    // An administrator's run on an account's data root makes the account's files, as the account.
    QString error;
    if (!DataRootOwner::ActAsOwner(&error)) {
        QTextStream(stderr) << "The demo profile's maker did not start: " << error << '\n';
        return 1;
    }
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream errors(stderr);
    const DemoProfile::ToolRequest request =
        DemoProfile::ParseToolArguments(QCoreApplication::arguments().mid(1));
    if (!request.Error.isEmpty()) {
        errors << request.Error << "\n--help says what the demo profile's maker takes.\n";
        return 2;
    }
    if (request.Help) {
        out << DemoProfile::Description() << '\n';
        return 0;
    }
    if (!DemoProfile::WriteUpdateInformation(&error)) {
        errors << "The demo's update information could not be written: " << error << '\n';
        return 1;
    }
    if (DemoProfile::Exists() && !request.Force) {
        if (!request.Splits)
            return 0;
        // Asked for a number of splits the profile may not have: said, not made over it.
        errors << "The demo profile exists already: add --force to make it again with "
               << *request.Splits << " split(s).\n";
        return 1;
    }
    DemoProfile::Options options;
    if (request.Splits)
        options.Splits = *request.Splits;
    QStringList notes;
    if (!DemoProfile::Create(options, &error, &notes)) {
        errors << "The demo profile could not be made: " << error << '\n';
        return 1;
    }
    for (const QString& note : notes)
        errors << note << '\n';
    out << "Made the demo profile under the data root, with " << options.Splits << " split(s).\n";
    return 0;
}
