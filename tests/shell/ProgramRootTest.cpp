/*
 * Tests how cProgramRoot wires its seams, the links between its splits, players, settings dialogs
 * and command processor and the outside parts. Small recording fakes stand in for the master,
 * hardware outputs and lines, split windows, settings dialog, cart-group panels and dialog owner.
 * The fixture builds the root on the silent engine with six players, and addParts hands the fakes
 * over before calling Wire. The tests check which seams UnsetSeams reports open at each stage,
 * that the globals point at the root's own objects, and that stopping the audio or destroying the
 * root clears them.
 */
#include "AudioTestFiles.h"
#include "ICartGroupPanels.h"
#include "IHardwareOutputs.h"
#include "INetworkMaster.h"
#include "IPlayers.h"
#include "ISplitDisplay.h"
#include "ISplitSettingsDialog.h"
#include "IniFile.h"
#include "PlayerCodes.h"
#include "ProfileIni.h"
#include "ShellFakes.h"
#include "ShellGlobals.h"
#include "TestEnvironment.h"
#include "cNetworkControl.h"
#include "cPlayoutGeneral.h"
#include "cCommandProcessor.h"
#include "cProgramRoot.h"
#include "cSettings.h"
#include "cSplit.h"
#include "frmNetworkMaster.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Keeps each line sent to the master in order, so a test reads what reached it; sends to the
// network are accepted and dropped.
class RecordingMaster : public INetworkMaster {
public:
    QStringList toMaster;
    bool SendMessageToNetwork(const QString&, std::int32_t, bool) override { return true; }
    bool SendMessageToMaster(const QString& line) override {
        toMaster.append(line);
        return true;
    }
};

// Records only the action of each SetHardwareItem call, in call order.
class RecordingHardware : public IHardwareOutputs {
public:
    QList<std::int32_t> actions;
    bool SetHardware(std::int32_t, std::int32_t) override { return true; }
    void SetHardwareItem(std::int32_t action, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, std::int32_t, bool) override {
        actions.append(action);
    }
};

// Counts CheckForFutureLogFiles calls, so a test sees that a split's window got the check.
class CountingDisplay : public ISplitDisplay {
public:
    int checks = 0;
    void CheckForFutureLogFiles() override { ++checks; }
};

// Records each split number it is shown for and returns false, as a cancelled dialog does, so a
// load that needs it fails.
class CancellingDialog : public ISplitSettingsDialog {
public:
    QList<int> shownFor;
    bool DisplaySettings(cSplit& split) override {
        shownFor.append(split.SplitNumber());
        return false;
    }
};

// Reports range base 0 and ignores flashes, so the splits have a panel part to call.
class NoPanels : public ICartGroupPanels {
public:
    int DisplayCartGroupRangeBase() const override { return 0; }
    void FlashCartGroupPanel(int) override {}
};

constexpr const char* kProfile = "Test";

// Split n of the profile plays on log player 3n - 2 and cart players 3n - 1 and 3n.
void configureSplit(int number) {
    // An ASSERT in a void helper leaves only the helper, so the caller goes on after a failure
    // here.
    IniFile ini(ProfileIni::ProfileFolder(kProfile) + QStringLiteral("/Split%1.ini").arg(number));
    ASSERT_TRUE(ini.load());
    ini.writeString("LogFiles", "SourceDirectory", TestEnvironment::dataRoot() + "/Source");
    // For number 2 this gives log player 4 and primary cart player 5; the second cart player, 6,
    // is not written here.
    ini.writeString("AudioSettings", "LogPlayer", QString::number(3 * number - 2));
    ini.writeString("AudioSettings", "CartGroupPrimaryPlayer", QString::number(3 * number - 1));
    ASSERT_TRUE(ini.save());
}

// The program as start-up builds it, on the silent engine, with every outside part present.
class ProgramRoot : public testing::Test {
protected:
    void SetUp() override {
        AudioTestFiles::UseSilentOutput();
        root = std::make_unique<cProgramRoot>();
        // Six players, so two splits of three each fit; the tests expect Count() and the dialogs'
        // PlayerCount to be 6.
        root->AdoptPlayoutServices(std::make_unique<FakeAudioSettings>(6),
                                   std::make_unique<cPlayoutGeneral>());
    }
    void TearDown() override { root.reset(); }

    void addParts() {
        cProgramRoot::Parts& parts = root->GetParts();
        parts.NetworkMaster = &master;
        parts.HardwareOutputs = &hardware;
        parts.HardwareLines = &lines;
        // Only splits 1 and 2 get a window; slots 3 and 4 stay null.
        parts.SplitDisplays = {&first, &second, nullptr, nullptr};
        parts.SplitSettingsDialog = &dialog;
        parts.CartGroupPanels = &panels;
        parts.DialogOwner = &owner;
        // A fixed colour, read back by the dialog services check.
        parts.DialogBackgroundColour = [] { return quint32(0x00336699); };
        parts.ShowWebPage = [this](const QString& caption, const QString& url) {
            shownPages.append(caption + "|" + url);
            return true;
        };
        root->Wire();
    }
    QString unsetSeams() const { return root->UnsetSeams().join(", "); }
    bool loadTwoSplits() {
        root->Settings().SetNumberSplits(2);
        configureSplit(1);
        configureSplit(2);
        return root->Splits().LoadProfile(kProfile);
    }

    std::unique_ptr<cProgramRoot> root;
    RecordingMaster master;
    RecordingHardware hardware;
    QStringList shownPages;
    FakeHardwareLines lines{{}};
    CountingDisplay first;
    CountingDisplay second;
    CancellingDialog dialog;
    NoPanels panels;
    QWidget owner;
};

TEST_F(ProgramRoot, AfterStartUpEverySeamIsSet) {
    addParts();
    ASSERT_TRUE(root->StartAudio());
    ASSERT_TRUE(loadTwoSplits());
    // The first Wire in addParts ran before the engine and the splits existed; this one links what
    // those steps made.
    root->Wire();
    EXPECT_EQ(unsetSeams(), "");

    EXPECT_EQ(gSplits, &root->Splits());
    EXPECT_EQ(gPlayers.get(), root->Players());
    EXPECT_EQ(gAudioSettings, root->AudioSettings());
    EXPECT_EQ(gPlayoutGeneral, root->PlayoutGeneral());
    EXPECT_EQ(gHardwareLines, &lines);
    EXPECT_EQ(root->Players()->Count(), 6);

    // The settings dialogs count the real players, offer the play-out system's carts, take
    // the main window's colour and are modal to it.
    const cSettings::DialogServices& dialogs = root->Settings().GetDialogServices();
    EXPECT_EQ(dialogs.PlayerCount(), 6);
    EXPECT_EQ(dialogs.PlayoutAudio, root->PlayoutGeneral()->Audio());
    ASSERT_TRUE(dialogs.BackgroundColour);
    EXPECT_EQ(dialogs.BackgroundColour(), 0x00336699u);
    EXPECT_EQ(dialogs.Parent, &owner);

    // The macros' WEB action shows its page through the part that shows pages.
    EXPECT_EQ(
        root->CommandProcessor().ProcessMacro("[Test]", "WEB SHOW http://127.0.0.1/a,Page", true),
        -1);
    EXPECT_EQ(shownPages, QStringList{"Page|http://127.0.0.1/a"});
}

// What flows through the seams reaches the parts: the splits see the real players, the
// windows get their checks, and a split without settings asks the dialog.
TEST_F(ProgramRoot, TheSplitsReachThePartsThroughTheirSeams) {
    addParts();
    ASSERT_TRUE(root->StartAudio());
    ASSERT_TRUE(loadTwoSplits());
    root->Wire();
    // Split 2 has its players but no log loaded yet.
    EXPECT_EQ(root->Splits().Split(2)->LogStatus(), PlayerCodes::kStatusEmpty);
    root->Splits().CheckForFutureLogFiles();
    EXPECT_EQ(first.checks, 1);
    EXPECT_EQ(second.checks, 1);

    root->Settings().SetNumberSplits(3); // split 3 has no settings file
    // The cancelling dialog makes the load fail, and only split 3, the one without a file, asked
    // for it.
    EXPECT_FALSE(root->Splits().LoadProfile(kProfile));
    EXPECT_EQ(dialog.shownFor, QList<int>{3});
}

// Without the subsystems still to join, exactly their seams are open.
TEST_F(ProgramRoot, AbsentPartsAreTheOnlyOpenSeams) {
    ASSERT_TRUE(root->StartAudio());
    ASSERT_TRUE(loadTwoSplits());
    // With StartAudio run but no addParts, the player seams are closed and every seam to an
    // outside part is open, listed in this order.
    EXPECT_EQ(unsetSeams(), "gHardwareLines, network control: hardware lines, splits: hardware, "
                            "splits: network master, splits: "
                            "window of split 1, splits: window of split 2, "
                            "splits: cart-group panels, settings dialog: owner, "
                            "settings dialog: colour, "
                            "command processor: hardware lines, command processor: web page");
}

TEST_F(ProgramRoot, BeforeTheEngineStartsThePlayersAreOpen) {
    addParts();
    // After addParts but before StartAudio, only these three player seams stay open.
    EXPECT_EQ(unsetSeams(), "gPlayers, players: audio settings, splits: players");
    EXPECT_EQ(root->Splits().Engine().Players, nullptr);
    // Until then the settings dialog counts the audio settings' players.
    EXPECT_EQ(root->Settings().GetDialogServices().PlayerCount(), -1);
}

TEST_F(ProgramRoot, ShutDownLeavesNoGlobalBehind) {
    addParts();
    ASSERT_TRUE(root->StartAudio());
    // Destroying the root without StopAudio must still clear every global it set.
    root.reset();
    EXPECT_EQ(gSplits, nullptr);
    EXPECT_FALSE(gPlayers);
    EXPECT_EQ(gAudioSettings, nullptr);
    EXPECT_EQ(gPlayoutGeneral, nullptr);
    EXPECT_EQ(gHardwareLines, nullptr);
}

TEST_F(ProgramRoot, StoppingTheAudioTakesThePlayersFromTheSplits) {
    addParts();
    ASSERT_TRUE(root->StartAudio());
    root->StopAudio();
    EXPECT_FALSE(gPlayers);
    // The splits' engine loses its players along with gPlayers.
    EXPECT_EQ(root->Splits().Engine().Players, nullptr);
}

} // namespace

namespace {

TEST_F(ProgramRoot, TheNetworkMasterWindowBecomesTheSplitsNetworkMaster) {
    // No addParts here, so the window the root loads is the only network master the splits get.
    frmNetworkMaster& window = root->LoadNetworkMaster();
    EXPECT_EQ(&root->LoadNetworkMaster(), &window); // loaded once
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(root->Splits().GetLinks().NetworkMaster, &window);
    EXPECT_FALSE(root->UnsetSeams().contains("splits: network master"));
    // The splits' notifications now go through the window's links.
    root->Settings().NetworkControl().SetMasterMode(3);
    // With master mode 3 the notification returns false and with mode 0 it returns true, both
    // passing through the window now linked.
    EXPECT_FALSE(root->Splits().NotifyMasterBreaksChanged(0));
    root->Settings().NetworkControl().SetMasterMode(0);
    EXPECT_TRUE(root->Splits().NotifyMasterBreaksChanged(0));
}

} // namespace
