// The reference that the start-up and idle benches hold the network program against: a bare Qt
// widgets program that opens a main window of a given size and keeps a given set of timers,
// each of which does nothing. It says "shown" on its output once the window is shown; without
// timers it ends there. With --listen it listens on that address and port as soon as its window
// is shown, as a program with no work before its links would, says "listening" and runs until
// it is ended.
// With --words the window holds what any window of words costs before it shows: a menu bar and
// a line of text, so that the fonts are found and the text laid out; with --listen it then
// listens once its window has painted, as the network program opens its links. Built as
// bare_qt_window_linked it also loads every shared library the network program loads: the two
// together are what the network program's start costs before any work of its own.
// Usage: bare_qt_window <width>x<height> [<period ms>,<period ms>,...]
//                       [--listen=<address>:<port>] [--words]
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Runs once, after the window's first painting has been delivered.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& window, std::function<void()> painted) : m_painted(std::move(painted)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_painted) {
            QMetaObject::invokeMethod(this, std::exchange(m_painted, {}), Qt::QueuedConnection);
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::function<void()> m_painted;
};

void addWords(QMainWindow& window) {
    for (const char* title : {"&File", "&View", "&Settings", "&Window", "&Help"})
        window.menuBar()->addMenu(QString::fromLatin1(title));
    window.setCentralWidget(new QLabel(QStringLiteral("A line of words laid out before the "
                                                      "window shows"),
                                       &window));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    QString listen;
    bool words = false;
    for (qsizetype i = arguments.size() - 1; i > 0; --i) {
        if (arguments[i].startsWith(QLatin1String("--listen="))) {
            listen = arguments[i].mid(9);
            arguments.removeAt(i);
        } else if (arguments[i] == QLatin1String("--words")) {
            words = true;
            arguments.removeAt(i);
        }
    }
    const QStringList size = arguments.value(1).split(QLatin1Char('x'));
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    if (size.size() != 2 || (!listen.isEmpty() && colon < 0)) {
        std::fprintf(stderr, "usage: bare_qt_window <width>x<height> [<period ms>,...] "
                             "[--listen=<address>:<port>] [--words]\n");
        return 1;
    }
    QMainWindow window;
    if (words)
        addWords(window);
    window.resize(size[0].toInt(), size[1].toInt());
    window.show();
    std::printf("shown\n");
    std::fflush(stdout);

    QTcpServer server;
    const auto startListening = [&] {
        if (!server.listen(QHostAddress(listen.left(colon)), listen.mid(colon + 1).toUShort())) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(listen));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("listening\n");
        std::fflush(stdout);
    };
    std::unique_ptr<FirstPaint> firstPaint;
    if (!listen.isEmpty() && words)
        firstPaint = std::make_unique<FirstPaint>(window, startListening);
    else if (!listen.isEmpty())
        startListening();
    if (!listen.isEmpty() && !words && !server.isListening())
        return 1;

    std::vector<std::unique_ptr<QTimer>> timers;
    for (const QString& period : arguments.value(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        timers.push_back(std::make_unique<QTimer>());
        QObject::connect(timers.back().get(), &QTimer::timeout, [] {});
        timers.back()->start(period.toInt());
    }
    return timers.empty() && listen.isEmpty() ? 0 : QApplication::exec();
}
