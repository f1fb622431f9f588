// Imports two audio files into one cart of a store in turn, for ever, and says "imported" after
// each: a process for tests to kill at any moment of an import.
#include "cCartStore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    cCartStore store(arguments[1]);
    for (long round = 0;; ++round) {
        if (!store.ImportFile(QStringLiteral("0001"), arguments[2 + round % 2]))
            return 1;
        std::puts("imported");
        std::fflush(stdout);
    }
}
