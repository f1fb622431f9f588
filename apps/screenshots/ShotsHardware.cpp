// The hardware manager window restored from the tray: a serial I/O box and a digital I/O card
// (simulated) with lines on, flashing and pulsed; the hardware settings dialog on both cards.
#include "Screenshots.h"

#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "IHardware3Callback.h"
#include "cSimulatedDioDriver.h"
#include "frmHardwareManager3.h"
#include "frmHardwareSettings3.h"

#include <QTabWidget>

namespace {

// One line's record for describe: line number, type, description, action and the action's first
// data value, which stays 0 when a setting leaves it out.
struct LineSetting {
    int Line;
    std::int32_t Type;
    const char* Description;
    std::int32_t Action;
    std::int32_t Data1 = 0;
};

// Writes each setting into Hardware3_FN's shared card table. Lines not listed keep what the table
// held, and only ActionData[1] is written, so shots that need another data slot set it afterwards.
void describe(int card, std::initializer_list<LineSetting> lines) {
    for (const LineSetting& setting : lines) {
        HWLine& record = Hardware3_FN::Card(card).Line(setting.Line);
        record.LineType = setting.Type;
        record.Description = QString::fromLatin1(setting.Description);
        record.Action = setting.Action;
        record.ActionData[1] = setting.Data1;
    }
}

// An empty table over one simulated digital I/O card for one picture; empty again after it.
class SimulatedIOCard {
public:
    // Installs a simulated driver that holds one board under the given device number with the
    // given channel counts. It then resets the card table, so the shot builds on an empty one.
    SimulatedIOCard(std::int32_t device, std::int16_t inputs, std::int16_t outputs) {
        auto driver = std::make_unique<cSimulatedDioDriver>();
        cSimulatedDioDriver::Board board;
        board.Info.DigitalInputChannels = inputs;
        board.Info.DigitalOutputChannels = outputs;
        driver->AddBoard(device, board);
        HardwareDrivers::SetDio(std::move(driver));
        Hardware3_FN::ResetHardwareCards();
    }
    // Undoes the constructor in reverse order: the table is emptied first and the driver is
    // removed after, so the next shot finds neither.
    ~SimulatedIOCard() {
        Hardware3_FN::ResetHardwareCards();
        HardwareDrivers::SetDio(nullptr);
    }
    // Copying is barred because a copy's destructor would reset the table and drop the driver
    // while the original still relies on them.
    SimulatedIOCard(const SimulatedIOCard&) = delete;
    SimulatedIOCard& operator=(const SimulatedIOCard&) = delete;
};

// GetNumberHardwareLines runs last, on a record that already carries the new type and reference.
void makeCard(int card, std::int32_t type, std::int32_t reference) {
    HWCard& record = Hardware3_FN::Card(card);
    record.Type = type;
    record.Reference = reference;
    Hardware3_FN::GetNumberHardwareLines(record, true);
}

} // namespace

TAVRIN_SCREENSHOT("hardware-manager") {
    using namespace Hardware3_FN;
    // The board is at device 0 with 8 inputs and 8 outputs, and card 2 below takes reference 0,
    // the same number.
    const SimulatedIOCard simulated(0, 8, 8);
    makeCard(1, hwCardSerial, 1);
    describe(1, {{1, hwLineInput, "Play adverts", hwaLogOther, 1},
                 {2, hwLineInput, "Kill all audio", hwaKillAllAudio},
                 {3, hwLineInput, "Master bit 1", hwaSelectMasterBCD},
                 {4, hwLineInput, "Master bit 2", hwaSelectMasterBCD},
                 {5, hwLineOutput, "Audio running", hwaMiscOutput, hwmAudioRunning},
                 {6, hwLineOutput, "Run ended", hwaMiscOutput, hwmAudioRunEnded},
                 {7, hwLineOutput, "Heartbeat", hwaMiscOutput, hwmHeartbeatPulse},
                 {8, hwLineOutput, "", hwaNotAssigned}});
    makeCard(2, hwCardAdvantech, 0);
    describe(2, {{1, hwLineInput, "Play group 12", hwaPlayGroup, 12},
                 {9, hwLineOutput, "Group 12 active", hwaGroupActive, 12}});

    frmHardwareManager3 window;
    window.SetSilent(true); // no box for a serial port this machine lacks
    window.Load();
    window.Manager().SetPollInterval(0);
    window.SetCheckingEnabled(false);
    SetHardware(1, hwOn);
    SetHardware(5, hwOn);
    SetHardware(6, hwPulse);
    SetHardware(7, hwFlash);
    SetHardware(109, hwOn);
    // The result of Save is kept before Unload runs, so the window is unloaded whether or not the
    // picture was written.
    window.Restore();
    const bool saved = Screenshots::Save(window, QStringLiteral("hardware-manager"));
    window.Unload();
    return saved;
}

namespace {

// The hardware settings dialog as either program opens it, on the tab of the card given: card 1
// a serial I/O box on COM 2, card 2 a (simulated) digital I/O card of 16 inputs and 8 outputs.
bool settingsShot(int tab, const QString& name) {
    using namespace Hardware3_FN;
    // Device 1 has 16 inputs and 8 outputs, and card 2 below takes reference 1 to match it.
    const SimulatedIOCard simulated(1, 16, 8);
    makeCard(1, hwCardSerial, 2);
    describe(1, {{1, hwLineInput, "", hwaLogOther, 1},
                 {2, hwLineInput, "", hwaKillAllAudio},
                 {3, hwLineInput, "", hwaSelectMaster},
                 {4, hwLineInput, "Studio door", hwaSetTime},
                 {5, hwLineOutput, "", hwaMiscOutput, hwmAudioRunning},
                 {6, hwLineOutput, "", hwaGroupActive, 12},
                 {7, hwLineOutput, "", hwaMiscOutput, hwmHeartbeatPulse},
                 {8, hwLineOutput, "", hwaNotAssigned}});
    // StringData and the active-low flag are not part of LineSetting, so they are set on the
    // records after describe.
    Card(1).Line(3).StringData[1] = QStringLiteral("north-studio");
    Card(1).Line(8).ActiveLow = true;
    makeCard(2, hwCardAdvantech, 1);
    describe(2, {{1, hwLineInput, "", hwaSelectMasterBCD},
                 {2, hwLineInput, "", hwaSelectMasterBCD},
                 {3, hwLineInput, "", hwaSelectMasterBCD},
                 {4, hwLineInput, "", hwaPlayerControl, 1},
                 {5, hwLineInput, "", hwaPlayGroup, 12},
                 {6, hwLineInput, "", hwaPlayGroup, 13},
                 {7, hwLineInput, "", hwaMiscInput, hwmIgnoreRS232Commands},
                 {8, hwLineInput, "", hwaCartControl, 0},
                 {17, hwLineOutput, "", hwaPlayerDisplay, 1},
                 {18, hwLineOutput, "", hwaGroupActive, 12}});
    // The cart-control line's second data value, which describe cannot set.
    Card(2).Line(8).ActionData[2] = 1021;

    frmHardwareSettings3::Context context;
    context.ProfileName = QStringLiteral("Demo");
    frmHardwareSettings3 dialog(context);
    dialog.Load();
    dialog.SetEnableTavrinSettings(false);
    dialog.SetEnableTavrinNetworkSettings(true);
    // The tab argument counts from 1, as the card numbers do, but the tab widget counts from 0, so
    // card 2 opens index 1.
    dialog.Tabs().setCurrentIndex(tab - 1);
    dialog.show();
    // The dialog is declared after the simulated card, so it is destroyed first, and the table is
    // only emptied once the dialog is gone.
    Screenshots::RunEvents(100);
    return Screenshots::Save(dialog, name);
}

} // namespace

TAVRIN_SCREENSHOT("hardware-settings-serial") {
    return settingsShot(1, QStringLiteral("hardware-settings-serial"));
}

TAVRIN_SCREENSHOT("hardware-settings-io-card") {
    return settingsShot(2, QStringLiteral("hardware-settings-io-card"));
}
