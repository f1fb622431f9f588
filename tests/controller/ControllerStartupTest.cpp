#include "ControllerFixture.h"
#include "DebugLogCapture.h"
#include "RegistryStore.h"
#include "frmMain.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using namespace ControllerFixture;
using controller::frmMain;

class ControllerStartup : public testing::Test {
protected:
    void pick(const QString& name) {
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
    EXPECT_EQ(NetQVTController3_FN::gSettings, nullptr);
}

TEST_F(ControllerStartup, NoProfileChosenEndsTheStartUpBeforeAnyFolderIsMade) {
    pick(QString());
    frmMain window;
    EXPECT_FALSE(window.Load());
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

TEST_F(ControllerStartup, AProfileNameThatLeadsOutOfTheProfilesFolderIsRefused) {
    pick(QStringLiteral("../elsewhere"));
    frmMain window;
    EXPECT_FALSE(window.Load());
    EXPECT_FALSE(QDir(ProfileIni::ProfileFolder(QStringLiteral("../elsewhere"))).exists());
}

} // namespace
