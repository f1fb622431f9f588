#include "ProgramStartup.h"

#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QGuiApplication>
#include <QScreen>

namespace ProgramStartup {

void Initialise(const QString& programName, const QString& title) {
    QCoreApplication::setApplicationName(programName);
    QGuiApplication::setApplicationDisplayName(title);
    bwGeneral::InitialiseDebugSettings();
    IGeneralUtility::SetStartupOptions(bwGeneral::CommandLine().toUpper() + QLatin1Char(' '));
}

bool IsPlainProfileName(const QString& name) {
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

QString RefusedProfileMessage(const QString& name, const QString& productName) {
    return QStringLiteral("The profile name '") + name +
           QStringLiteral("' is not a plain name: a profile name may not hold \"/\", \"\\\" or "
                          "\"..\".\n\n") +
           productName + QStringLiteral(" will not start on it.");
}

bool ScreenTooNarrow(const QString& platformName, int screenWidth) {
    if (platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal"))
        return false;
    return screenWidth < kMinimumScreenWidth;
}

bool ScreenTooNarrow() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && ScreenTooNarrow(QGuiApplication::platformName(), screen->geometry().width());
}

} // namespace ProgramStartup
