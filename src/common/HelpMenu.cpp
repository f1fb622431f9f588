/*
 * Opens the shared Help entries. Guide pages come from the help folder and open in the desktop's
 * viewer, update information goes through frmPrintPreview, and the support and home pages open in
 * the web browser. A page that cannot be found or opened is told in an exclamation message;
 * nothing is returned to the caller. AddWebLinks builds the submenu whose actions call
 * OpenSupportPage and OpenHomePage.
 */
#include "HelpMenu.h"

#include "DataRoot.h"
#include "IFileUtility.h"
#include "MessageBox.h"
#include "RegistryStore.h"
#include "SupportAddress.h"
#include "bwGeneral.h"
#include "frmPrintPreview.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QUrl>

namespace HelpMenu {
namespace {

// Empty until SetHelpFolder gives a folder. HelpFolder treats empty as no override, so setting an
// empty string brings back the default.
QString& overriddenHelpFolder() {
    static QString folder;
    return folder;
}

void showHelpPage(const QString& fileName) {
    const QString path = HelpFolder() + QLatin1Char('/') + fileName;
    // Checked before openUrl so that a missing guide gets its own debug log line and message,
    // apart from a desktop that has no viewer.
    if (!IFileUtility::FileExists(path)) {
        bwGeneral::WriteDebugLog(QStringLiteral("Help file missing: ") + path);
        MessageBox::show(QStringLiteral("The help file cannot be found:\n\n") + path,
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MessageBox::show(QStringLiteral("The help file could not be opened: the desktop has no "
                                        "program to show it.\n\n") +
                             path,
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

void openWebPage(const QString& address, const QString& pageName, const QString& valueName) {
    // The message names the registry value to set, so that an empty home page says "HomePage".
    if (address.isEmpty()) {
        MessageBox::show(QStringLiteral("No address is set for ") + pageName +
                             QStringLiteral(".\n\nIt is the value \"") + valueName +
                             QStringLiteral("\" under HKEY_LOCAL_MACHINE\\") +
                             SupportAddress::kWebKey + QLatin1Char('.'),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(address)))
        MessageBox::show(QStringLiteral("The page ") + address +
                             QStringLiteral(" could not be opened: the desktop has no web "
                                            "browser to show it."),
                         MessageBox::Buttons::Ok, MessageBox::Icon::Exclamation);
}

} // namespace

QString HelpFolder() {
    if (!overriddenHelpFolder().isEmpty())
        return overriddenHelpFolder();
    // cleanPath folds the "/..", so a program in /opt/app/bin looks under /opt/app/share.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tavrin-network"));
}

void SetHelpFolder(const QString& folder) {
    overriddenHelpFolder() = folder;
}

void ShowContents() {
    showHelpPage(kGuideFileName);
}

void ShowSearch() {
    showHelpPage(kSearchFileName);
}

QString UpdateInformationFile() {
    return DataRoot::programFolder() + QStringLiteral("/UPDATES.RTF");
}

void ShowUpdateInformation(const QString& applicationKey) {
    const QString file = UpdateInformationFile();
    // Only a negative length returns here, leaving the stored date untouched; a file of length 0
    // still goes on to be shown.
    if (IFileUtility::FileLength(file) < 0)
        return;
    frmPrintPreview::DisplayFile(file, QStringLiteral("Tavrin Update Information"), 0, true);
    bwGeneral::StoreUpdateInformationDate(file, applicationKey);
}

void ShowUpdateInformationIfNewer(const QString& applicationKey) {
    if (bwGeneral::IsUpdateInformationNewer(UpdateInformationFile(), applicationKey))
        ShowUpdateInformation(applicationKey);
}

QString SupportPageAddress() {
    return SupportAddress::WebPage();
}

QString HomePageAddress() {
    // Trimmed so that a value of only blanks counts as empty and gets the no-address message. A
    // missing value reads as kDefaultHomePage.
    return RegistryStore::machine()
        .readString(SupportAddress::kWebKey, kHomePageValue, kDefaultHomePage)
        .trimmed();
}

void OpenSupportPage() {
    openWebPage(SupportPageAddress(), QStringLiteral("the support page"),
                SupportAddress::kWebPageValue);
}

void OpenHomePage() {
    openWebPage(HomePageAddress(), QStringLiteral("the home page"), kHomePageValue);
}

QMenu* AddWebLinks(QMenu* help) {
    QMenu* web = help->addMenu(QStringLiteral("Brackwell On the Web"));
    web->setObjectName(QStringLiteral("mnuBrackwell"));
    // The help menu is the context object of these connections, so they go away when the help menu
    // is destroyed.
    web->addAction(QStringLiteral("Online Technical &Support "), help, &OpenSupportPage)
        ->setObjectName(QStringLiteral("mnuBrackwellSupportWebsite"));
    web->addSeparator();
    web->addAction(QStringLiteral("Brackwell &Home Page"), help, &OpenHomePage)
        ->setObjectName(QStringLiteral("mnuBrackwellWebsite"));
    return web;
}

} // namespace HelpMenu
