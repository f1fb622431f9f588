// The Help menu entries that both programs share: the user guide and its search page in the
// desktop's viewer, and the maker's pages, whose addresses are machine registry values.
#include "HelpMenu.h"
#include "DesktopUrls.h"
#include "RegistryStore.h"
#include "SupportAddress.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Points HelpMenu at a folder under the test data root before each test and clears the setting
// afterwards, so no test inherits another's folder.
class HelpMenuTest : public testing::Test {
protected:
    void SetUp() override { HelpMenu::SetHelpFolder(folder()); }
    void TearDown() override { HelpMenu::SetHelpFolder(QString()); }
    static QString folder() { return TestEnvironment::dataRoot() + "/share/tavrin-network"; }
    // The text of the most recent message the test environment recorded, or an empty string if
    // none was shown.
    static QString lastMessage() {
        const auto& shown = TestEnvironment::shownMessages();
        return shown.isEmpty() ? QString() : shown.last().text;
    }
    // Collects the URLs the help menu hands to the desktop; tests read them back through opened()
    // and compare them.
    DesktopUrls desktop{{"file", "http", "https"}};
};

TEST_F(HelpMenuTest, ContentsAndSearchOpenTheGuideAndItsSearchPage) {
    TestFiles::write(folder() + "/TavrinNetwork.html", "<h1>Guide</h1>");
    TestFiles::write(folder() + "/TavrinNetworkSearch.html", "<h1>Search</h1>");
    // Contents and then search, expected as local file URLs in that order.
    HelpMenu::ShowContents();
    HelpMenu::ShowSearch();
    EXPECT_EQ(desktop.opened(),
              (QList<QUrl>{QUrl::fromLocalFile(folder() + "/TavrinNetwork.html"),
                           QUrl::fromLocalFile(folder() + "/TavrinNetworkSearch.html")}));
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

// Each entry checks for its own file. Once the guide exists, Search still reports its missing
// search page, and neither call opens anything.
TEST_F(HelpMenuTest, AMissingHelpFileIsSaidAndNothingOpens) {
    HelpMenu::ShowContents();
    EXPECT_EQ(lastMessage(),
              "The help file cannot be found:\n\n" + folder() + "/TavrinNetwork.html");
    TestFiles::write(folder() + "/TavrinNetwork.html", "<h1>Guide</h1>");
    HelpMenu::ShowSearch();
    EXPECT_EQ(lastMessage(),
              "The help file cannot be found:\n\n" + folder() + "/TavrinNetworkSearch.html");
    EXPECT_TRUE(desktop.opened().isEmpty());
}

TEST(HelpMenuFolder, IsShareBesideTheProgramsFolderUnlessSetElsewhere) {
    // With the folder cleared, HelpFolder falls back to share/tavrin-network one level above the
    // executable's directory, normalised by cleanPath; for example, /opt/app/bin gives
    // /opt/app/share/tavrin-network.
    HelpMenu::SetHelpFolder(QString());
    EXPECT_EQ(HelpMenu::HelpFolder(),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/tavrin-network"));
}

// One registry scenario, applied to both web pages.
struct PageCase {
    const char* name;
    const char* stored; // nullptr: no value in the registry
    const char* opened; // nullptr: nothing opens, a message says why
};

class HelpMenuWebPages : public HelpMenuTest, public testing::WithParamInterface<PageCase> {};

TEST_P(HelpMenuWebPages, OpenTheAddressOfTheRegistryOrItsDefault) {
    const PageCase& c = GetParam();
    // Both pages read values under the same machine key, each under its own value name. Every case
    // writes the same text to both values and opens both pages. When stored is nullptr nothing is
    // written, so the built-in defaults apply.
    const std::pair<QString, void (*)()> pages[] = {
        {SupportAddress::kWebPageValue, &HelpMenu::OpenSupportPage},
        {HelpMenu::kHomePageValue, &HelpMenu::OpenHomePage}};
    for (const auto& [value, open] : pages) {
        if (c.stored)
            RegistryStore::machine().writeString(SupportAddress::kWebKey, value, c.stored);
        open();
    }
    // An empty or blank value opens nothing and shows a message for each page: the support page
    // first, then the home page.
    if (!c.opened) {
        EXPECT_TRUE(desktop.opened().isEmpty());
        ASSERT_EQ(TestEnvironment::shownMessages().size(), 2);
        EXPECT_EQ(TestEnvironment::shownMessages().first().text,
                  "No address is set for the support page.\n\nIt is the value \"SupportPage\" "
                  "under HKEY_LOCAL_MACHINE\\SOFTWARE\\Brackwell\\Web.");
        EXPECT_TRUE(lastMessage().startsWith("No address is set for the home page."));
        return;
    }
    // The marker "defaults" stands for each page's own built-in address; any other text is the one
    // URL both pages must open.
    const QList<QUrl> expected =
        QString(c.opened) == "defaults"
            ? QList<QUrl>{QUrl(SupportAddress::kDefaultWebPage), QUrl(HelpMenu::kDefaultHomePage)}
            : QList<QUrl>{QUrl(c.opened), QUrl(c.opened)};
    EXPECT_EQ(desktop.opened(), expected);
    EXPECT_TRUE(TestEnvironment::shownMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpMenuWebPages,
    testing::Values(PageCase{"NotSet", nullptr, "defaults"},
                    PageCase{"Set", "https://help.example.org/desk",
                             "https://help.example.org/desk"},
                    PageCase{"SetWithoutScheme", " www.example.org ", "http://www.example.org"},
                    PageCase{"SetEmpty", "", nullptr}, PageCase{"SetBlank", "   ", nullptr}),
    [](const testing::TestParamInfo<PageCase>& info) { return info.param.name; });

// The submenu holds two entries around a separator. Triggering the first one with nothing stored
// in the registry opens the default support page.
TEST(HelpMenuWebLinks, AreASubmenuOfTwoEntries) {
    QMenu help;
    QMenu* web = HelpMenu::AddWebLinks(&help);
    EXPECT_EQ(web->title(), "Brackwell On the Web");
    QStringList captions;
    for (const QAction* action : web->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, (QStringList{"Online Technical &Support ", "-", "Brackwell &Home Page"}));
    DesktopUrls desktop({"https"});
    web->actions().first()->trigger();
    EXPECT_EQ(desktop.opened(), QList<QUrl>{QUrl(SupportAddress::kDefaultWebPage)});
}

} // namespace
