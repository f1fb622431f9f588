// The reference that the start-up and idle benches hold the network program against: a bare Qt
// widgets program that opens a main window of a given size and keeps a given set of timers,
// each of which does nothing. It says "shown" on its output once the window is shown; without
// timers it ends there. With --listen it listens on that address and port as soon as its window
// is shown, as a program with no work before its links would, says "listening" and runs until
// it is ended.
// Usage: bare_qt_window <width>x<height> [<period ms>,<period ms>,...]
//                       [--listen=<address>:<port>]
#include <QApplication>
#include <QHostAddress>
#include <QMainWindow>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    QString listen;
    for (qsizetype i = arguments.size() - 1; i > 0; --i) {
        if (arguments[i].startsWith(QLatin1String("--listen="))) {
            listen = arguments[i].mid(9);
            arguments.removeAt(i);
        }
    }
    const QStringList size = arguments.value(1).split(QLatin1Char('x'));
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    if (size.size() != 2 || (!listen.isEmpty() && colon < 0)) {
        std::fprintf(stderr, "usage: bare_qt_window <width>x<height> [<period ms>,...] "
                             "[--listen=<address>:<port>]\n");
        return 1;
    }
    QMainWindow window;
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    std::printf("shown\n");
    std::fflush(stdout);

    QTcpServer server;
    if (!listen.isEmpty()) {
        if (!server.listen(QHostAddress(listen.left(colon)), listen.mid(colon + 1).toUShort())) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(listen));
            return 1;
        }
        std::printf("listening\n");
        std::fflush(stdout);
    }

    std::vector<std::unique_ptr<QTimer>> timers;
    for (const QString& period : arguments.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        timers.push_back(std::make_unique<QTimer>());
        QObject::connect(timers.back().get(), &QTimer::timeout, [] {});
        timers.back()->start(period.toInt());
    }
    return timers.empty() && listen.isEmpty() ? 0 : QApplication::exec();
}
