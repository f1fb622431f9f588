// The hardware manager window restored from the tray: a serial I/O box and a digital I/O card
// (simulated) with lines on, flashing and pulsed.
#include "Screenshots.h"

#include "HWAction.h"
#include "Hardware3_FN.h"
#include "HardwareDrivers.h"
#include "IHardware3Callback.h"
#include "cSimulatedDioDriver.h"
#include "frmHardwareManager3.h"

namespace {

void describe(int card, int line, std::int32_t type, const char* description, std::int32_t action,
              std::int32_t data1 = 0) {
    HWLine& record = Hardware3_FN::Card(card).Line(line);
    record.LineType = type;
    record.Description = QString::fromLatin1(description);
    record.Action = action;
    record.ActionData[1] = data1;
}

} // namespace

TAVRIN_SCREENSHOT("hardware-manager") {
    using namespace Hardware3_FN;
    auto driver = std::make_unique<cSimulatedDioDriver>();
    cSimulatedDioDriver::Board board;
    board.Info.DigitalInputChannels = 8;
    board.Info.DigitalOutputChannels = 8;
    driver->AddBoard(0, board);
    HardwareDrivers::SetDio(std::move(driver));
    ResetHardwareCards();

    HWCard& box = Card(1);
    box.Type = hwCardSerial;
    box.Reference = 1;
    GetNumberHardwareLines(box, true);
    describe(1, 1, hwLineInput, "Play adverts", hwaLogOther, 1);
    describe(1, 2, hwLineInput, "Kill all audio", hwaKillAllAudio);
    describe(1, 3, hwLineInput, "Master bit 1", hwaSelectMasterBCD);
    describe(1, 4, hwLineInput, "Master bit 2", hwaSelectMasterBCD);
    describe(1, 5, hwLineOutput, "Audio running", hwaMiscOutput, hwmAudioRunning);
    describe(1, 6, hwLineOutput, "Run ended", hwaMiscOutput, hwmAudioRunEnded);
    describe(1, 7, hwLineOutput, "Heartbeat", hwaMiscOutput, hwmHeartbeatPulse);
    describe(1, 8, hwLineOutput, "", hwaNotAssigned);
    HWCard& io = Card(2);
    io.Type = hwCardAdvantech;
    io.Reference = 0;
    GetNumberHardwareLines(io, true);
    describe(2, 1, hwLineInput, "Play group 12", hwaPlayGroup, 12);
    describe(2, 9, hwLineOutput, "Group 12 active", hwaGroupActive, 12);

    bool saved = false;
    {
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
        window.Restore();
        saved = Screenshots::Save(window, QStringLiteral("hardware-manager"));
        window.Unload();
    }
    ResetHardwareCards();
    HardwareDrivers::SetDio(nullptr);
    return saved;
}
