/*
 * Decides once per process whether the web engine's sandbox must be switched off, and does so by
 * setting QTWEBENGINE_DISABLE_SANDBOX before the engine reads it. ReasonToRunWithout holds the
 * rule apart from the system reads, so it takes any root flag and setting as given.
 */
#include "WebEngineSandbox.h"

#include "LogSink.h"

#include <QFile>

#include <unistd.h>

namespace WebEngineSandbox {
namespace {

constexpr const char* kDisableVariable = "QTWEBENGINE_DISABLE_SANDBOX";

// "0" in either file means users may not make namespaces of their own (absent files allow them).
QString userNamespacesSetting() {
    for (const char* path :
         {"/proc/sys/kernel/unprivileged_userns_clone", "/proc/sys/user/max_user_namespaces"}) {
        QFile file(QString::fromLatin1(path));
        // The first file that reads 0 decides. A file that is missing or cannot be opened is
        // passed over.
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "0")
            return QStringLiteral("0");
    }
    return QString();
}

} // namespace

QString ReasonToRunWithout(bool runningAsRoot, const QString& userNamespacesSetting) {
    if (runningAsRoot)
        return QStringLiteral("the program runs as root");
    // Trimmed here too, so a setting passed with its trailing newline still counts as 0.
    if (userNamespacesSetting.trimmed() == QLatin1String("0"))
        return QStringLiteral("the system allows users no namespaces of their own");
    return QString();
}

void Prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    if (qEnvironmentVariableIsSet(kDisableVariable)) {
        LogSink::Write(QStringLiteral("Web view: the sandbox was switched off from outside"));
        return;
    }
    const QString reason = ReasonToRunWithout(geteuid() == 0, userNamespacesSetting());
    if (reason.isEmpty())
        return;
    qputenv(kDisableVariable, "1");
    LogSink::Write(QStringLiteral("Web view: the web engine runs without its sandbox, as ") +
                   reason);
}

} // namespace WebEngineSandbox
