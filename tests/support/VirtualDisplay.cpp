/*
 * Runs a private Xvfb server and drives programs on it. The server's display number is read from
 * its output into m_name, and IsRunning needs both that name and a live process. Each action
 * starts a short-lived tool through run with DISPLAY set to m_name: xdotool to search, focus,
 * click and type, setxkbmap for the layout, and import for pictures. CloseBox instead sends the
 * close request over its own Xlib connection. The destructor stops the server.
 */
#include "VirtualDisplay.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <X11/Xlib.h>

// Without xdotool no server is started, so m_name stays empty and IsRunning is false.
VirtualDisplay::VirtualDisplay() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return;
    start({});
}

// The named display starts even without xdotool, since the caller has asked for it.
VirtualDisplay::VirtualDisplay(const QString& name) {
    start({name});
}

void VirtualDisplay::start(const QStringList& display) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // The server writes its display number to its output once it listens: the one it was given,
    // or a free one it picked. It does not reset when its last client goes (a program ending, an
    // xdotool call): a reset drops every connection not yet set up, and a program starting then
    // could not connect.
    m_server.start(xvfb,
                   display + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                         QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp"), QStringLiteral("-noreset")});
    // A server that does not start within 10 s leaves m_name empty.
    if (!m_server.waitForStarted(10000))
        return;
    QByteArray number;
    (void)QTest::qWaitFor(
        [&] {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
            // Output is gathered in 100 ms waits until a full line arrives or the server exits,
            // for at most 20 s.
            return number.contains('\n') || m_server.state() != QProcess::Running;
        },
        20000);
    // No number means a server that died or stayed silent, which leaves the display unnamed.
    if (number.trimmed().isEmpty())
        return;
    // An output of "28\n" becomes the name ":28".
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    // The server is asked to end, killed if it has not ended within 5 s, and then given 2 s more
    // to be reaped.
    m_server.terminate();
    if (!m_server.waitForFinished(5000))
        m_server.kill();
    m_server.waitForFinished(2000);
}

bool VirtualDisplay::IsRunning() const {
    return !m_name.isEmpty() && m_server.state() == QProcess::Running;
}

bool VirtualDisplay::xdotool(const QStringList& arguments, QString* output, int timeoutMs) const {
    return run(QStringLiteral("xdotool"), arguments, output, timeoutMs);
}

bool VirtualDisplay::run(const QString& program, const QStringList& arguments, QString* output,
                         int timeoutMs) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Every tool inherits the test's environment except DISPLAY, which points it at this server
    // rather than at any desktop the tests run under.
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // A tool that overruns is killed and counts as failed, and then no output is written.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    // Success needs a normal exit with code 0. A crash or a nonzero code is false.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString VirtualDisplay::WaitForWindow(const QString& title, int timeoutMs) const {
    // Anchoring both ends makes xdotool's name pattern match the whole title.
    return waitForName(QLatin1Char('^') + title + QLatin1Char('$'), timeoutMs);
}

QString VirtualDisplay::WaitForWindowStartingWith(const QString& start, int timeoutMs) const {
    return waitForName(QLatin1Char('^') + start, timeoutMs);
}

QString VirtualDisplay::WaitForAnotherWindow(const QString& title, const QString& other,
                                             int timeoutMs) const {
    return waitForName(QLatin1Char('^') + title + QLatin1Char('$'), timeoutMs, other);
}

QString VirtualDisplay::waitForName(const QString& pattern, int timeoutMs,
                                    const QString& other) const {
    QStringList found;
    (void)QTest::qWaitFor(
        [&] {
            QString windows;
            // A failed search, which includes a search that matched no window, counts as not found
            // yet, and the poll goes on until the timeout.
            if (!xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                          QStringLiteral("--name"), pattern},
                         &windows))
                return false;
            found = windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Every window id equal to other is dropped, so the window that is already known
            // cannot be returned again.
            found.removeAll(other);
            return !found.isEmpty();
        },
        timeoutMs);
    // The first remaining id, or an empty string when the wait ran out.
    return found.value(0);
}

bool VirtualDisplay::Focus(const QString& window) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

bool VirtualDisplay::Click(const QString& window, int x, int y, int button) const {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(x), QString::number(y), QStringLiteral("click"),
                    QString::number(button)});
}

bool VirtualDisplay::CloseBox(const QString& window) const {
    bool isNumber = false;
    // The id must parse as a decimal number, or nothing is sent.
    const Window target = window.toULong(&isNumber);
    if (!isNumber)
        return false;
    Display* display = XOpenDisplay(m_name.toLocal8Bit().constData());
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW is the same request a window manager
    // sends for the close box.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, target, False, NoEventMask, &event) != 0;
    // The event is flushed before the connection closes, so it leaves this client.
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

bool VirtualDisplay::Key(const QString& keys) const {
    return xdotool({QStringLiteral("key"), keys});
}

bool VirtualDisplay::SetKeyboardLayout(const QString& layout) const {
    return run(QStringLiteral("setxkbmap"), {layout}, nullptr, 10000);
}

bool VirtualDisplay::Type(const QString& text) const {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

QImage VirtualDisplay::Picture(const QString& window) const {
    // The temporary file supplies a unique name for import to write the PNG to, and it is removed
    // when it goes out of scope.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/window-XXXXXX.png"));
    if (!file.open())
        return {};
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), window, file.fileName()},
             nullptr, 20000))
        return {};
    // A file that import did not write as an image gives a null QImage.
    return QImage(file.fileName());
}
