/*
 * Fills a program's version record from the build's version numbers and the application's
 * identity, and gives the dotted number text and the name a peer greeting uses. PeerVersionText
 * builds a fresh record through Current on each call.
 */
#include "ProgramVersion.h"

#include "IGeneralUtility.h"

#ifndef TAVRIN_VERSION_MAJOR
// When the build supplies no numbers, every part is 0 and NumberText gives "0.0.0".
#define TAVRIN_VERSION_MAJOR 0
#define TAVRIN_VERSION_MINOR 0
#define TAVRIN_VERSION_REVISION 0
#endif

ProgramVersion ProgramVersion::Current() {
    ProgramVersion version;
    version.ProductName = IGeneralUtility::GetApplication().title;
    version.CompanyName = QStringLiteral("Brackwell");
    version.LegalCopyright = QStringLiteral("\u00A9 Brackwell. All rights reserved.");
    version.Major = TAVRIN_VERSION_MAJOR;
    version.Minor = TAVRIN_VERSION_MINOR;
    version.Revision = TAVRIN_VERSION_REVISION;
    return version;
}

QString ProgramVersion::NumberText() const {
    return QString::number(Major) + QLatin1Char('.') + QString::number(Minor) + QLatin1Char('.') +
           QString::number(Revision);
}

QString ProgramVersion::PeerProgramName() {
    const QString exeName = IGeneralUtility::GetApplication().exeName;
    return exeName.isEmpty() ? QStringLiteral("TavrinNet3") : exeName;
}

QString ProgramVersion::PeerVersionText() {
    return Current().NumberText();
}
