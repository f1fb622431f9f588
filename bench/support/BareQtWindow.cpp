// The reference that the start-up and idle benches hold the network program against: a bare Qt
// widgets program that opens a main window of a given size and keeps a given set of timers,
// each of which does nothing. It says "shown" on its output once the window is shown; without
// timers it ends there.
// Usage: bare_qt_window <width>x<height> [<period ms>,<period ms>,...]
#include <QApplication>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList size = arguments.value(1).split(QLatin1Char('x'));
    if (size.size() != 2) {
        std::fprintf(stderr, "usage: bare_qt_window <width>x<height> [<period ms>,...]\n");
        return 1;
    }
    QMainWindow window;
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    std::printf("shown\n");
    std::fflush(stdout);

    std::vector<std::unique_ptr<QTimer>> timers;
    for (const QString& period : arguments.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        timers.push_back(std::make_unique<QTimer>());
        QObject::connect(timers.back().get(), &QTimer::timeout, [] {});
        timers.back()->start(period.toInt());
    }
    return timers.empty() ? 0 : QApplication::exec();
}
