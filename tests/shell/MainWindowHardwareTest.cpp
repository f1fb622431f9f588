#include "DemoProfile.h"
#include "FakeSerialBox.h"
#include "HWAction.h"
#include "Hardware3_FN.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "ModalDriver.h"
#include "ProfileIni.h"
#include "cCartGroupSplit.h"
#include "cSplit.h"
#include "cSplits.h"
#include "frmHardwareSettings3.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Hardware3_FN;

namespace {

// The main window with a serial I/O box on COM 1 whose five lines are the program's outputs:
// the heartbeat, audio running, groups 7 and 8 active and, on line 4, the source.
class MainWindowHardware : public MainWindowFixture {
protected:
    void adjustServices(frmMain::Services& services) override {
        services.NoHardware = false;
        ASSERT_TRUE(box.ok());
        box.attachAs(1);
        ResetHardwareCards();
        HWCard& card = Card(1);
        card.Type = hwCardSerial;
        card.Reference = 1;
        GetNumberHardwareLines(card, true);
        const auto use = [&card](int line, std::int32_t action, std::int32_t data1) {
            card.Line(line).LineType = hwLineOutput;
            card.Line(line).Action = action;
            card.Line(line).ActionData[1] = data1;
        };
        use(1, hwaMiscOutput, hwmHeartbeatPulse);
        use(2, hwaMiscOutput, hwmAudioRunning);
        use(3, hwaGroupActive, 7);
        use(4, 0, 0);
        card.Line(4).Description = QStringLiteral("Source");
        use(5, hwaGroupActive, 8);
        ASSERT_TRUE(WriteHardwareSettings(HardwareRegistryKey(DemoProfile::kProfileName)));
        ResetHardwareCards();
        IniFile settings(ProfileIni::SettingsFile(DemoProfile::kProfileName));
        ASSERT_TRUE(settings.load());
        settings.writeString("General", "SourceLine", "4");
        ASSERT_TRUE(settings.save());
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        ResetHardwareCards();
    }
    void openHardwareSettingsAndPressOk() {
        ModalDriver<frmHardwareSettings3> settings(
            [](frmHardwareSettings3* dialog) { dialog->OK(); });
        for (QAction* top : window->menuBar()->actions()) {
            for (QAction* item : top->menu()->actions()) {
                if (item->text() == QStringLiteral("&Hardware Card Settings"))
                    item->trigger();
            }
        }
        ASSERT_TRUE(settings.seen);
    }

    FakeSerialBox box;
};

// The program's outputs light what it holds: a group playing, the source and the heartbeat.
// OK in the hardware settings reopens the box, which then shows the same.
TEST_F(MainWindowHardware, OutputsOnBeforeTheHardwareSettingsAreOnAfterThem) {
    cSplits& splits = *window->Splits();
    for (int n = 1; n <= 2; ++n)
        splits.Split(n)->GetCartGroupSplit(7)->SetHDReferences({"1001"});
    ASSERT_TRUE(splits.CartGroupPlay(7, false, 0));
    // Heartbeat (flashing, and on at this time of the manual clock), audio running, group 7
    // and the source.
    ASSERT_TRUE(box.waitFor(QStringLiteral("!W15")));

    box.messages.clear();
    openHardwareSettingsAndPressOk();
    ASSERT_TRUE(box.waitFor(QStringLiteral("!C0")));
    ASSERT_TRUE(box.waitForMessages(2));
    EXPECT_EQ(box.messages.mid(0, 2), QStringList({"!C0", "!W15"}));
    for (int line = 1; line <= 4; ++line)
        EXPECT_TRUE(Card(1).Line(line).State) << line;
    EXPECT_FALSE(Card(1).Line(5).State);
}

} // namespace
