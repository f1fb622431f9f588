#include "ProgramStartup.h"

#include "IGeneralUtility.h"
#include "bwGeneral.h"

#include <QGuiApplication>

namespace ProgramStartup {

void Initialise(const QString& programName, const QString& title) {
    QCoreApplication::setApplicationName(programName);
    QGuiApplication::setApplicationDisplayName(title);
    bwGeneral::InitialiseDebugSettings();
    IGeneralUtility::SetStartupOptions(bwGeneral::CommandLine().toUpper() + QLatin1Char(' '));
}

} // namespace ProgramStartup
