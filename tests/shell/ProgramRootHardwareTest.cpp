/*
 * Drives cProgramRoot's hardware start-up against a simulated digital I/O driver. A card table is
 * written to the "Test" profile and the in-memory cards are cleared. The root must then read the
 * cards back, open them through the driver, start its manager window polling, and hand the lines
 * to gHardwareLines and to the splits. An input read by the manager reaches network control's BCD
 * choice of master. Destroying the root must close the card and clear the global.
 */
#include "AudioTestFiles.h"
#include "FakeAudioSettings.h"
#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "IHardware3Callback.h"
#include "ShellGlobals.h"
#include "cHardware.h"
#include "cHardwareManager.h"
#include "cNetworkControl.h"
#include "cPlayoutGeneral.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSimulatedDioDriver.h"
#include "frmHardwareManager3.h"

#include <gtest/gtest.h>

using namespace Hardware3_FN;

// The root reads the profile's hardware table, opens the cards and hands the lines to the
// splits and to the master presets; shutting down closes the cards.
TEST(ProgramRootHardware, StartingTheHardwareOpensTheProfilesCardsAndWiresTheirLines) {
    AudioTestFiles::UseSilentOutput();
    auto driver = std::make_unique<cSimulatedDioDriver>();
    cSimulatedDioDriver* dio = driver.get();
    cSimulatedDioDriver::Board board;
    board.Info.DigitalInputChannels = 8;
    board.Info.DigitalOutputChannels = 8;
    // Added under reference 2, which Card(1).Reference names below, so opening card 1 finds this
    // board; the reference kept in card lets the test set its inputs later.
    cSimulatedDioDriver::Board& card = dio->AddBoard(2, board);
    HardwareDrivers::SetDio(std::move(driver));

    ResetHardwareCards();
    Card(1).Type = hwCardAdvantech;
    Card(1).Reference = 2;
    GetNumberHardwareLines(Card(1), true);
    for (int m = 1; m <= 8; ++m)
        Card(1).Line(m).ActiveLow = m > 2; // lines 1 and 2: high is on
    Card(1).Line(1).Action = hwaSelectMasterBCD;
    Card(1).Line(2).Action = hwaSelectMasterBCD;
    ASSERT_TRUE(WriteHardwareSettings(HardwareRegistryKey("Test")));
    // Cleared after writing, so the cards StartHardware yields can only come from the stored
    // table.
    ResetHardwareCards();

    auto root = std::make_unique<cProgramRoot>();
    root->AdoptPlayoutServices(std::make_unique<FakeAudioSettings>(3),
                               std::make_unique<cPlayoutGeneral>());
    root->StartHardware("Test");
    ASSERT_NE(root->Hardware(), nullptr);
    EXPECT_EQ(Card(1).Type, hwCardAdvantech);
    EXPECT_EQ(dio->OpenHandles(), 1);
    frmHardwareManager3* window = root->Hardware()->ManagerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Manager().Polling());
    EXPECT_EQ(gHardwareLines, &root->Hardware()->Lines());
    EXPECT_EQ(root->Splits().GetLinks().Hardware, &root->Hardware()->Lines());
    EXPECT_FALSE(root->UnsetSeams().contains("network control: hardware lines"));

    cNetworkControl& network = root->Settings().NetworkControl();
    network.SetMasterHWBCDMode(2, nmTavrinNetwork);
    network.SetMasterHWBCDAddress(2, "Second");
    window->Manager().SetPollInterval(0);
    card.Inputs[0] = 0b10;
    window->UpdateHardware(cHardwareManager::kReadInputs);
    EXPECT_TRUE(network.CheckHardwareNMBCD());
    EXPECT_EQ(network.MasterAddress(), "Second");

    root.reset();
    EXPECT_EQ(dio->OpenHandles(), 0);
    EXPECT_EQ(gHardwareLines, nullptr);
    // Unset so that later tests in the same run do not find this board or these cards.
    HardwareDrivers::SetDio(nullptr);
    ResetHardwareCards();
}
