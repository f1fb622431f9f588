#pragma once

#include <QString>

class QMenu;
class QWidget;

// The Help menu entries that both programs share: the user guide (contents and search page) in
// the desktop's viewer, the update information, and the maker's pages on the web.
namespace HelpMenu {

// The maker's home page, a value of the machine registry beside the support page
// (SupportAddress) with this default.
inline const QString kHomePageValue = QStringLiteral("HomePage");
inline const QString kDefaultHomePage = QStringLiteral("https://www.brackwell.example/");

inline const QString kGuideFileName = QStringLiteral("TavrinNetwork.html");
inline const QString kSearchFileName = QStringLiteral("TavrinNetworkSearch.html");

// Where the build and the installation put the user guide: "share/tavrin-network" beside the
// programs' folder. Tests point it elsewhere; an empty folder goes back to that.
QString HelpFolder();
void SetHelpFolder(const QString& folder);

// Contents and Search For Help On...: the guide, or its search page. A guide that is missing or
// that the desktop cannot show is said in a message.
void ShowContents();
void ShowSearch();

// Update Information: the program folder's update information, when there is one, shown and
// its date recorded under the application key; at start-up only when it changed since.
QString UpdateInformationFile();
void ShowUpdateInformation(const QString& applicationKey);
void ShowUpdateInformationIfNewer(const QString& applicationKey);

// Online Technical Support and Home Page, through the desktop's web browser. An address set to
// nothing is said in a message.
QString SupportPageAddress();
QString HomePageAddress();
void OpenSupportPage();
void OpenHomePage();
// The "Brackwell On the Web" submenu with those two entries.
QMenu* AddWebLinks(QMenu* help);

} // namespace HelpMenu
