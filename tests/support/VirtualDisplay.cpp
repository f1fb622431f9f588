#include "VirtualDisplay.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

VirtualDisplay::VirtualDisplay() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return;
    start({});
}

VirtualDisplay::VirtualDisplay(const QString& name) {
    start({name});
}

void VirtualDisplay::start(const QStringList& display) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // The server writes its display number to its output once it listens: the one it was given,
    // or a free one it picked.
    m_server.start(xvfb, display + QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x800x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000))
        return;
    QByteArray number;
    (void)QTest::qWaitFor(
        [&] {
            m_server.waitForReadyRead(100);
            number += m_server.readAllStandardOutput();
            return number.contains('\n') || m_server.state() != QProcess::Running;
        },
        20000);
    if (number.trimmed().isEmpty())
        return;
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() == QProcess::NotRunning)
        return;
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
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QString VirtualDisplay::WaitForWindow(const QString& title, int timeoutMs) const {
    return waitForName(QLatin1Char('^') + title + QLatin1Char('$'), timeoutMs);
}

QString VirtualDisplay::WaitForWindowStartingWith(const QString& start, int timeoutMs) const {
    return waitForName(QLatin1Char('^') + start, timeoutMs);
}

QString VirtualDisplay::waitForName(const QString& pattern, int timeoutMs) const {
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--name"), pattern},
                           &found) &&
                   !found.isEmpty();
        },
        timeoutMs);
    return found.section(QLatin1Char('\n'), 0, 0);
}

bool VirtualDisplay::Focus(const QString& window) const {
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

bool VirtualDisplay::Click(const QString& window, int x, int y) const {
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                    QString::number(x), QString::number(y), QStringLiteral("click"),
                    QStringLiteral("1")});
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
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/window-XXXXXX.png"));
    if (!file.open())
        return {};
    if (!run(QStringLiteral("import"), {QStringLiteral("-window"), window, file.fileName()},
             nullptr, 20000))
        return {};
    return QImage(file.fileName());
}
