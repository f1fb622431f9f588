/*
 * Starts and stops frmMain over a profile picked through a PickingLibrary factory that the fixture
 * installs. The tests check the globals, the registry, the window and the hardware callback that
 * Load sets and Unload clears. They also check how start-up ends when no profile is picked, when
 * the profile name is refused or when its settings cannot be read, including the indentation of
 * the trace log and the message on standard error. They end with the update information shown once
 * after start-up and the entries of the Help menu. TearDown removes the factory and the global
 * settings after each test.
 */
#include "ControllerFixture.h"
#include "DebugLogCapture.h"
#include "DesktopUrls.h"
#include "HelpMenu.h"
#include "RegistryStore.h"
#include "frmMain.h"
#include "frmPrintPreview.h"
#include "frmSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace ControllerFixture;
using controller::frmMain;

class ControllerStartup : public testing::Test {
protected:
    void pick(const QString& name) {
        // The name is captured by value, so each library the factory makes picks that profile; an
        // empty name stands for no choice.
        NetQVTController3_FN::SetProfileLibraryFactory(
            [name] { return std::make_unique<PickingLibrary>(name); });
    }
    void TearDown() override {
        NetQVTController3_FN::SetProfileLibraryFactory({});
        NetQVTController3_FN::gSettings.reset();
    }
};

TEST_F(ControllerStartup, AProfileChosenInTheLibraryStartsTheWindowInOrderAndUnloadEndsIt) {
    writeProfile();
    pick(kProfile);
    frmMain window;
    ASSERT_TRUE(window.Load());
    EXPECT_EQ(NetQVTController3_FN::gProfileName, kProfile);
    EXPECT_TRUE(NetQVTController3_FN::gMultipleProfiles);
    EXPECT_EQ(
        RegistryStore::user().readString(NetQVTController3_FN::kApplicationKey, "LastProfile", ""),
        kProfile);
    // The control source masters the controller, in memory only.
    EXPECT_EQ(NetQVTController3_FN::gSettings->NetworkControl().MasterMode(), 3);
    EXPECT_EQ(window.windowTitle(), "Network QVT Controller v3 - North FM");
    EXPECT_TRUE(window.TickRunning());
    EXPECT_EQ(gHardwareCallback, &window);
    EXPECT_TRUE(window.SettingsMenu()->menuAction()->isVisible());

    window.Unload();
    EXPECT_FALSE(window.TickRunning());
    EXPECT_EQ(gHardwareCallback, nullptr);
    // Unload resets the global settings as well.
    EXPECT_EQ(NetQVTController3_FN::gSettings, nullptr);
}

TEST_F(ControllerStartup, NoProfileChosenEndsTheStartUpBeforeAnyFolderIsMade) {
    pick(QString());
    frmMain window;
    EXPECT_FALSE(window.Load());
    // The refusal comes before the profile folder would be created.
    EXPECT_FALSE(QFileInfo::exists(ProfileIni::ProfileFolder(kProfile)));
    EXPECT_EQ(NetQVTController3_FN::gSettings, nullptr);
}

// The start-up that finds no profile steps back once per traced call, so the unload that
// follows starts where the load did.
TEST_F(ControllerStartup, NoProfileChosenLeavesTheLogIndentedAsBefore) {
    const DebugLogCapture log;
    pick(QString());
    frmMain window;
    EXPECT_FALSE(window.Load());
    // Each exit line returns to the depth of its start line, so the unload is at depth 0 again.
    for (const auto& [line, steps] : std::initializer_list<std::pair<QString, int>>{
             {"Start frmMain.Load", 0},
             {"Started InitialiseNetQVTController", 1},
             {"No Profile chosen so finished", 2},
             {"Exit InitialiseNetQVTController : no profile", 1},
             {"Exit frmMain.Load : InitialiseNetQVTController failed", 0},
             {"Start frmMain.Unload", 0},
             {"Finish frmMain.Unload", 0}})
        EXPECT_EQ(log.IndentOf(line), steps) << qPrintable(line);
}

// The settings dialog that opens for an unreadable file is cancelled: the end names the file
// and why, where nobody could answer a box (headless) on standard error.
TEST_F(ControllerStartup, AnUnreadableSettingsFileCancelledIsNamedWithTheReason) {
    writeProfile();
    const QString split = profileFile("Split1.ini");
    ASSERT_TRUE(QFile::remove(split));
    ASSERT_TRUE(QDir().mkpath(split)); // refuses root as well
    pick(kProfile);
    QTimer cancel;
    // The timer rejects the settings dialog whenever it is the active modal widget. Checking every
    // 10 ms catches it whenever the start-up opens it.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto* dialog =
                qobject_cast<controller::frmSettings*>(QApplication::activeModalWidget()))
            static_cast<QDialog*>(dialog)->reject(); // frmSettings hides it
    });
    cancel.start(10);
    frmMain window;
    // Captures standard error, where the reason for failing is written when no box can be
    // answered.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(window.Load());
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains("Network QVT Controller v3 did not start: the settings of the "
                              "profile 'Ctl' could not be read ('" +
                              split +
                              "' cannot be read: file to open is a directory), and the "
                              "settings were cancelled"))
        << said.toStdString();
    EXPECT_EQ(NetQVTController3_FN::gSettings, nullptr);
}

TEST_F(ControllerStartup, AProfileNameThatLeadsOutOfTheProfilesFolderIsRefused) {
    pick(QStringLiteral("../elsewhere"));
    frmMain window;
    EXPECT_FALSE(window.Load());
    // A name that climbs out of the profiles folder creates nothing outside it.
    EXPECT_FALSE(QDir(ProfileIni::ProfileFolder(QStringLiteral("../elsewhere"))).exists());
}

// Update information that changed since it was last shown opens at the end of the start-up,
// once; the Help menu shows it again whenever asked.
TEST_F(ControllerStartup, NewerUpdateInformationOpensOnceAtTheEndOfTheStartUp) {
    writeProfile();
    pick(kProfile);
    TestFiles::write(HelpMenu::UpdateInformationFile(), "{\\rtf1\\ansi What is new\\par}");
    {
        frmMain window;
        ASSERT_TRUE(window.Load());
        frmPrintPreview* preview = frmPrintPreview::Loaded();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), "Tavrin Update Information");
        // The registry value is written when the information is shown, and it is what keeps the
        // second start-up below from showing it again for the same file.
        EXPECT_TRUE(RegistryStore::user().hasValue(NetQVTController3_FN::kApplicationKey,
                                                   "UpdateInformationFileDateUTC"));
        window.Unload();
        EXPECT_EQ(frmPrintPreview::Loaded(), nullptr) << "the unload closes it";
    }
    // A new window over the same file, to check that it is shown only once.
    frmMain window;
    ASSERT_TRUE(window.Load());
    EXPECT_EQ(frmPrintPreview::Loaded(), nullptr) << "shown once for this file";
    window.Unload();
}

TEST_F(ControllerStartup, TheHelpMenuOffersTheGuideUpdatesTheWebAndAbout) {
    writeProfile();
    pick(kProfile);
    frmMain window;
    ASSERT_TRUE(window.Load());
    QMenu* help = nullptr;
    for (QAction* top : window.menuBar()->actions()) {
        if (top->text() == "&Help")
            help = top->menu();
    }
    ASSERT_NE(help, nullptr);
    QStringList captions;
    for (const QAction* action : help->actions())
        captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions,
              (QStringList{"&Contents", "&Search For Help On...", "-", "&Update Information", "-",
                           "Brackwell On the Web", "-", "&About Network QVT Controller..."}));

    DesktopUrls desktop({"file", "https"});
    // Points the help at a folder holding only the guide page, so Contents finds it and Search
    // does not.
    HelpMenu::SetHelpFolder(TestEnvironment::dataRoot() + "/help");
    TestFiles::write(TestEnvironment::dataRoot() + "/help/TavrinNetwork.html", "<h1>Guide</h1>");
    help->actions()[0]->trigger();
    help->actions()[1]->trigger(); // no search page there
    HelpMenu::SetHelpFolder(QString());
    // Only the guide was opened; the missing search page raised a message instead.
    EXPECT_EQ(desktop.opened(), QList<QUrl>{QUrl::fromLocalFile(TestEnvironment::dataRoot() +
                                                                "/help/TavrinNetwork.html")});
    ASSERT_FALSE(TestEnvironment::shownMessages().isEmpty());
    EXPECT_TRUE(
        TestEnvironment::shownMessages().last().text.startsWith("The help file cannot be found"));
    // Index 5, counting separators, is the web entry; the last action of its submenu opens the
    // default home page.
    help->actions()[5]->menu()->actions().last()->trigger();
    EXPECT_EQ(desktop.opened().last(), QUrl(HelpMenu::kDefaultHomePage));
    window.Unload();
}

} // namespace
