/*
 * Drives the controller's hardware handling through a simulated digital I/O card installed as
 * device 0 before the main window is built. Each test calls Load, which reads the profile that the
 * fixture wrote and picked through PickingLibrary. One test sets the board's input bits and
 * watches the network control's ConfigurationChanged signal and the shared settings file. The
 * other opens the hardware card dialog from the Settings menu and inspects it while it is modal.
 * TearDown undoes every global that SetUp installed, so each test starts from nothing.
 */
#include "ControllerFixture.h"
#include "HardwareDrivers.h"
#include "ModalDriver.h"
#include "cSimulatedDioDriver.h"
#include "frmHardwareSettings3.h"
#include "frmMain.h"

#include <QComboBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace ControllerFixture;
using controller::frmMain;
using NetQVTController3_FN::gSettings;

// The controller started on its profile with a simulated digital I/O card as device 0.
class ControllerHardwareSettings : public testing::Test {
protected:
    void SetUp() override {
        writeProfile();
        writeBCDPresetsAndCard();
        auto driver = std::make_unique<cSimulatedDioDriver>();
        // AddBoard returns a reference into the driver, and moving the unique_ptr on the next line
        // does not move that object, so board stays usable for as long as HardwareDrivers keeps
        // the driver.
        board = &driver->AddBoard(0, {{0, 8, 8}, {}, {}, {}, {}});
        HardwareDrivers::SetDio(std::move(driver));
        NetQVTController3_FN::SetProfileLibraryFactory(
            [] { return std::make_unique<PickingLibrary>(kProfile); });
        window = std::make_unique<frmMain>();
    }
    void TearDown() override {
        // The window goes first, so it is gone before the settings, the driver and the cards it
        // was built over are cleared.
        window.reset();
        NetQVTController3_FN::SetProfileLibraryFactory({});
        gSettings.reset();
        HardwareDrivers::SetDio(nullptr);
        Hardware3_FN::ResetHardwareCards();
    }
    QString selectedHost() const {
        // Empty when no settings are loaded, as happens before Load or after a failed one.
        return gSettings ? gSettings->NetworkControl().SerialRemoteAddress() : QString();
    }

    cSimulatedDioDriver::Board* board = nullptr;
    std::unique_ptr<frmMain> window;
};

} // namespace

TEST_F(ControllerHardwareSettings, ABCDSwitchMovedFromZeroToThreeToFourSelectsOnlyThreeAndFour) {
    ASSERT_TRUE(window->Load());
    // The spy is attached only after Load, so it counts only changes caused by moving the switch.
    QSignalSpy applied(&gSettings->NetworkControl(), &cNetworkControl::ConfigurationChanged);
    // Input value 3. The move from 0 to 3 may pass through 1 or 2, and a count of exactly one
    // change shows that none of them was applied.
    board->Inputs[0] = 0b011;
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(selectedHost(), QStringLiteral("bcd3:5003"));
    EXPECT_EQ(applied.count(), 1) << "preset 1 was applied on the way";
    // Input value 4. From 3 every bit changes, so the board can show 2, 1 or 0 along the way, and
    // the count must rise by one only.
    board->Inputs[0] = 0b100;
    ASSERT_TRUE(applied.wait(5000));
    EXPECT_EQ(selectedHost(), QStringLiteral("bcd4:5004"));
    EXPECT_EQ(applied.count(), 2) << "presets 2 or 1 were applied on the way";

    // The controller keeps its own mode: the network program's stays in the shared file.
    IniFile shared(ProfileIni::SettingsFile(kProfile));
    ASSERT_TRUE(shared.load());
    EXPECT_EQ(shared.readString("Network", "MasterMode"), "0");
    EXPECT_EQ(shared.readString("Serial", "RemoteAddress"), "bcd4:5004");
}

TEST_F(ControllerHardwareSettings, TheMenuOpensTheDialogWithTheNetworkUsagesButNoKillAllAudio) {
    ASSERT_TRUE(window->Load());
    QAction* entry = nullptr;
    for (QAction* action : window->SettingsMenu()->actions())
        if (action->text() == QStringLiteral("&Hardware Card Settings"))
            entry = action;
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());

    ModalDriver<frmHardwareSettings3> look([&](frmHardwareSettings3* dialog) {
        EXPECT_EQ(dialog->parentWidget(), window.get());
        EXPECT_FALSE(dialog->EnableTavrinSettings());
        EXPECT_TRUE(dialog->EnableTavrinNetworkSettings());
        uHardwareCardTab& tab = dialog->Tab(1);
        EXPECT_EQ(tab.CardType(), hwCardAdvantech);
        EXPECT_EQ(tab.Grid()->rowCount(), 16);
        // Selecting the action cell of row 1 and then releasing the mouse is what fills the
        // Options box for that row.
        tab.SetCellSelection(1, uHardwareCardTab::colAction, 1, uHardwareCardTab::colAction);
        tab.GridMouseUp();
        EXPECT_EQ(tab.Options()->currentText(), QStringLiteral("TavNet:Sel Master (BCD)"));
        EXPECT_EQ(tab.Options()->findText(QStringLiteral("TavNet:Kill all Audio")), -1);
        EXPECT_GE(tab.Options()->findText(QStringLiteral("TavNet:Play Group")), 0);
        dialog->Cancel();
    });
    entry->trigger();
    // seen must be true after the trigger, so a menu entry that opened no dialog fails here.
    EXPECT_TRUE(look.seen);
}
