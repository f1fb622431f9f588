// Packs the files named after the zip into the zip, and prints the result's number and the
// reason of a failure on a line each: the packer on a disk of the test's own choosing.
#include "SupportFilePacker.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    SupportFilePacker packer;
    for (const QString& file : arguments.mid(2))
        packer.AddFile(file);
    const SupportFilePacker::Result result = packer.Pack(arguments.at(1), {});
    QTextStream(stdout) << static_cast<int>(result) << '\n' << packer.ErrorString() << '\n';
    return 0;
}
