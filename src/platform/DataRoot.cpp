/*
 * Finds the data root: a path set by setRoot first, then the environment variable, then the
 * generic data location plus /TavrinNetwork. Every derived folder is root() plus one name, worked
 * out again at each call.
 */
#include "DataRoot.h"

#include <QDir>
#include <QStandardPaths>

namespace DataRoot {
namespace {

QString& overriddenRoot() {
    static QString path;
    return path;
}

QString underRoot(const QString& name) {
    return root() + QLatin1Char('/') + name;
}

} // namespace

QString root() {
    if (!overriddenRoot().isEmpty())
        return overriddenRoot();
    const QString fromEnvironment = qEnvironmentVariable(kEnvironmentVariable);
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/TavrinNetwork");
}

void setRoot(const QString& path) {
    // Cleaned on the way in, so root() gives it back as stored.
    overriddenRoot() = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString commonApplicationData() {
    return underRoot(QStringLiteral("ProgramData"));
}
QString windowsFolder() {
    return underRoot(QStringLiteral("Windows"));
}
QString registryFolder() {
    return underRoot(QStringLiteral("Registry"));
}
QString programFolder() {
    return underRoot(QStringLiteral("Program"));
}
QString tempFolder() {
    return underRoot(QStringLiteral("Temp"));
}

QString toLocalPath(const QString& windowsPath) {
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "c:\Data\x.txt" becomes "c:/Data/x.txt" and then root()/Drives/C/Data/x.txt; a path without
    // a drive letter only has its backslashes turned.
    const bool hasDriveLetter =
        path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
    if (hasDriveLetter)
        path = root() + QStringLiteral("/Drives/") + path.at(0).toUpper() + path.mid(2);
    return path;
}

} // namespace DataRoot
