/*
 * Tests cHardwareManager against the fixture's simulated digital I/O driver, fake joysticks and
 * manually driven clock. A test builds a board and card, calls LoadSettings(true) to open the
 * cards, changes outputs through SetHardware, and calls UpdateHardware to read inputs and write
 * outputs. Results are read from the board's Inputs and Outputs bytes, from line states, from the
 * callback recorder, and from dio->Calls, where driver calls appear as "Read device port", "Write
 * device port value" and "Close device". The tests cover flash and pulse timing, writing only on
 * change, what closing does, port layouts, input edges, error reports, handle lifetime, joystick
 * lines and the poll timer.
 */
#include "HardwareFixture.h"

#include "IniFile.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "cHardwareManager.h"
#include "cSimulatedDioFile.h"

#include <QFile>
#include <QTest>

using namespace Hardware3_FN;

namespace {

// The driver's calls that start with the prefix.
QStringList callsOf(const QList<QString>& calls, const QString& prefix) {
    QStringList found;
    for (const QString& call : calls) {
        if (call.startsWith(prefix))
            found.append(call);
    }
    return found;
}

} // namespace

class HardwareManagerTest : public HardwareFixture {
protected:
    void SetUp() override {
        HardwareFixture::SetUp();
        // Each test then drives its own polls. The timer test turns the timer on with
        // kPollIntervalMs.
        manager.SetPollInterval(0);
    }
    // Card 1: a plain I/O card with 8 inputs and 8 outputs on device 1; not active-low.
    cSimulatedDioDriver::Board& ioCard(std::int32_t boardID = 0,
                                       std::vector<std::int16_t> ports = {}) {
        cSimulatedDioDriver::Board& board = addBoard(1, boardID, 8, 8, std::move(ports));
        makeCard(1, hwCardAdvantech, 1);
        for (int m = 1; m <= card(1).NumberLines; ++m)
            line(1, m).LineType = m <= card(1).NumberInputs ? hwLineInput : hwLineOutput;
        return board;
    }
    // By default a poll both reads the inputs and writes the outputs, as the timer would.
    void poll(int what = cHardwareManager::kReadInputs | cHardwareManager::kWriteOutputs) {
        manager.UpdateHardware(what);
    }
    QStringList writes() const { return callsOf(dio->Calls, "Write"); }

    cHardwareManager manager;
};

// The table shows a quarter-second cycle, on for its first 13 hundredths and off for the other 12:
// 0-12 on, 13-24 off, 25-37 on, 38-49 off.
TEST_F(HardwareManagerTest, FlashPhaseFollowsTheHundredthsOfTheSecond) {
    const struct {
        int hundredths;
        bool on;
    } cases[] = {{0, true},   {12, true},  {13, false}, {25, true}, {37, true},
                 {38, false}, {49, false}, {50, true},  {62, true}, {63, false},
                 {87, true},  {88, false}, {99, false}};
    for (const auto& c : cases)
        EXPECT_EQ(cHardwareManager::FlashOnAt(9 * 3600 + c.hundredths / 100.0), c.on)
            << c.hundredths;
}

TEST_F(HardwareManagerTest, FlashingLinesOnDifferentCardsFlashTogetherWithTheClock) {
    cSimulatedDioDriver::Board& board = ioCard();
    addBoard(2, 0, 0, 8);
    makeCard(2, hwCardAdvantech, 2);
    manager.LoadSettings(true);
    ASSERT_TRUE(SetHardware(9, hwFlash));
    ASSERT_TRUE(SetHardware(101, hwFlash));
    QList<int> levels1, levels2;
    // The steps add up to .00, .13, .25, .38 and .50 s past 09:00, so FlashOnAt gives on, off, on,
    // off, on, and both cards must show the same levels.
    for (const int step : {0, 130, 120, 130, 120}) { // 0.00, .13, .25, .38, .50
        Clock::advance(step);
        poll();
        levels1.append(board.Outputs[0] & 1);
        levels2.append(dio->BoardOf(2)->Outputs[0] & 1);
    }
    EXPECT_EQ(levels1, QList<int>({1, 0, 1, 0, 1}));
    EXPECT_EQ(levels2, levels1);
}

TEST_F(HardwareManagerTest, APulseEndsAtTheFirstPollAfterOneSecondOfTheMonotonicClock) {
    cSimulatedDioDriver::Board& board = ioCard();
    manager.LoadSettings(true);
    ASSERT_TRUE(SetHardware(10, hwPulse)); // output 2 of port 0
    poll();
    EXPECT_EQ(board.Outputs[0], 2);
    // Setting the wall clock back must not hold the output on.
    Clock::setNow(Clock::now().addSecs(-3600));
    Clock::advance(999);
    poll();
    EXPECT_EQ(board.Outputs[0], 2);
    callback.calls.clear();
    Clock::advance(1);
    poll();
    EXPECT_EQ(board.Outputs[0], 0);
    // The pulse ends as any change does: the pre and post callbacks with value 0, then process.
    EXPECT_EQ(callback.calls, QStringList({"pre 1-10 0", "post 1-10 0", "process 1-10"}));
    EXPECT_FALSE(line(1, 10).State);
}

TEST_F(HardwareManagerTest, OutputPortsAreWrittenOnTheFirstPollAndThenOnlyOnChange) {
    ioCard();
    manager.LoadSettings(true);
    poll();
    // The first poll after loading writes every output port, even when its value is 0.
    EXPECT_EQ(writes(), QStringList{"Write 1 0 0"}) << "every port once after loading, even 0";
    poll();
    poll();
    EXPECT_EQ(writes().size(), 1);
    line(1, 16).ActiveLow = true; // off, so driven high
    ASSERT_TRUE(SetHardware(12, hwOn));
    poll();
    poll();
    EXPECT_EQ(writes(), QStringList({"Write 1 0 0", "Write 1 0 136"}));
    // A reload forgets what was written, so the next poll writes the port again.
    manager.LoadSettings(true);
    poll();
    EXPECT_EQ(writes().size(), 3) << "a reload writes every port again";
}

// The program's end switches its lines off and closes the cards before the next poll: the last
// outputs are written first.
TEST_F(HardwareManagerTest, OutputsSwitchedJustBeforeTheCardsCloseAreWrittenBeforeTheClose) {
    ioCard();
    manager.LoadSettings(true);
    ASSERT_TRUE(SetHardware(12, hwOn));
    poll();
    ASSERT_TRUE(SetHardware(12, hwOff));
    ASSERT_TRUE(SetHardware(10, hwOn));
    manager.CloseCards();
    const QStringList calls = dio->Calls;
    EXPECT_EQ(writes(), QStringList({"Write 1 0 8", "Write 1 0 2"}));
    EXPECT_LT(calls.lastIndexOf("Write 1 0 2"), calls.lastIndexOf("Close 1"));
}

// A pulse still running (the end's dump reports the audio run ended) and flashing lines (the
// heartbeat) when the cards close: nothing is left to end the pulse or turn the flash, so both
// go off before the close, whatever phase the flash is in; a steady line stays as it was set.
TEST_F(HardwareManagerTest, PulsesAndFlashesEndBeforeTheCardsClose) {
    cSimulatedDioDriver::Board& board = ioCard();
    // At 0 ms past the minute the flash is in its on phase, and at 130 ms in its off phase, per
    // FlashOnAt.
    for (const int flashPhaseMs : {0, 130}) { // the flash on, or off, at the close
        SCOPED_TRACE(flashPhaseMs);
        manager.LoadSettings(true);
        // Each pass sets a fresh wall time, so the flash phase at the close is the one chosen
        // above.
        Clock::setNow(QDateTime(QDate(2024, 3, 1), QTime(9, 0)).addMSecs(flashPhaseMs));
        ASSERT_TRUE(SetHardware(9, hwFlash));
        ASSERT_TRUE(SetHardware(10, hwPulse));
        ASSERT_TRUE(SetHardware(12, hwOn));
        poll();
        // The mask leaves out bit 0, the flashing line, whose level depends on the phase. Bits 1
        // and 3 are the pulse and the steady line.
        ASSERT_EQ(board.Outputs[0] & 0b1110, 0b1010);
        ASSERT_EQ(board.Outputs[0] & 1, flashPhaseMs == 0 ? 1 : 0);
        callback.calls.clear();
        manager.CloseCards();
        EXPECT_EQ(board.Outputs[0], 0b1000);
        EXPECT_FALSE(line(1, 9).State);
        EXPECT_FALSE(line(1, 10).State);
        EXPECT_TRUE(callback.calls.contains("post 1-10 0")) << "ended as a pulse ends";
        const QStringList calls = dio->Calls;
        EXPECT_LT(calls.lastIndexOf("Write 1 0 8"), calls.lastIndexOf("Close 1"));
    }
}

TEST_F(HardwareManagerTest, ProgrammableBoardsWriteTheirOutputsAfterTheInputPorts) {
    // The port layout {0, 1, 1} makes port 0 inputs and ports 1 and 2 outputs. So 8 inputs are
    // found without any plain input count, only port 0 is read, and only ports 1 and 2 are
    // written.
    addBoard(1, 39, 0, 0, {0, 1, 1});
    makeCard(1, hwCardAdvantech, 1);
    ASSERT_EQ(card(1).NumberInputs, 8);
    manager.LoadSettings(true);
    poll();
    EXPECT_EQ(writes(), QStringList({"Write 1 1 0", "Write 1 2 0"}));
    EXPECT_EQ(callsOf(dio->Calls, "Read"), QStringList{"Read 1 0"});
}

TEST_F(HardwareManagerTest, MixedPortsReadAndDriveTheLinesTheirConfigurationGives) {
    // Port 0 inputs, port 1 outputs, port 2 inputs on its low half and outputs on its high one:
    // inputs are lines 1-8 and 9-12, outputs lines 13-20 and 21-24.
    cSimulatedDioDriver::Board& board = addBoard(1, 6, 0, 0, {0, 1, 3});
    makeCard(1, hwCardAdvantech, 1);
    ASSERT_EQ(card(1).NumberInputs, 12);
    ASSERT_EQ(card(1).NumberOutputs, 12);
    for (int m = 1; m <= 24; ++m)
        line(1, m).LineType = m <= 12 ? hwLineInput : hwLineOutput;
    manager.LoadSettings(true);
    board.Inputs[0] = 0b1;
    board.Inputs[2] = 0b0101;
    poll(cHardwareManager::kReadInputs);
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-9", "process 1-11"}));

    ASSERT_TRUE(SetHardware(HardwareNo(1, 13), hwOn));
    ASSERT_TRUE(SetHardware(HardwareNo(1, 22), hwOn));
    poll(cHardwareManager::kWriteOutputs);
    EXPECT_EQ(board.Outputs[1], 0b1) << "line 13 lights on port 1";
    EXPECT_EQ(board.Outputs[2], 0b100000) << "line 22 on the high half of port 2";
    EXPECT_EQ(callsOf(dio->Calls, "Write 1 0"), QStringList()) << "port 0 holds only inputs";

    // Inputs on the high half: port 0 of this board has lines 1-4 on bits 4-7.
    cSimulatedDioDriver::Board& other = addBoard(2, 39, 0, 0, {4, 0, 1});
    makeCard(2, hwCardAdvantech, 2);
    for (int m = 1; m <= 24; ++m)
        line(2, m).LineType = m <= 12 ? hwLineInput : hwLineOutput;
    manager.LoadSettings(true);
    callback.calls.clear();
    other.Inputs[0] = 0b00100000;
    other.Inputs[1] = 0b1;
    poll(cHardwareManager::kReadInputs);
    EXPECT_TRUE(callback.calls.contains("process 2-2"));
    EXPECT_TRUE(callback.calls.contains("process 2-5"));
    ASSERT_TRUE(SetHardware(HardwareNo(2, 14), hwOn));
    poll(cHardwareManager::kWriteOutputs);
    EXPECT_EQ(other.Outputs[0], 0b10);
}

// Cards whose inputs or outputs do not fill their last port: each line still has its own
// bit, on the card described by the file a running program is given.
TEST_F(HardwareManagerTest, EveryLineOfACardWithAPartPortIsReadAndDriven) {
    struct Case {
        int inputs;
        int outputs;
    };
    const Case cases[] = {{4, 8}, {6, 6}, {12, 16}, {20, 8}, {8, 20}};
    const QString path = TestEnvironment::dataRoot() + QStringLiteral("/dio.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 inputs, %2 outputs").arg(c.inputs).arg(c.outputs).toStdString());
        // Each case rewrites the file with its own counts and removes the earlier case's outputs
        // file, so the readback below sees only this case's writes.
        TestFiles::write(path, QStringLiteral("[Device1]\nInputs=%1\nOutputs=%2\n")
                                   .arg(c.inputs)
                                   .arg(c.outputs)
                                   .toUtf8());
        QFile::remove(path + QStringLiteral(".outputs"));
        // Replacing the driver gives makeCard line counts from the file, which the next assertion
        // checks.
        HardwareDrivers::SetDio(std::make_unique<cSimulatedDioFile>(path));
        makeCard(1, hwCardAdvantech, 1);
        ASSERT_EQ(card(1).NumberLines, c.inputs + c.outputs);
        manager.LoadSettings(true);

        IniFile levels(path);
        for (int input = 1; input <= c.inputs; ++input) {
            const int port = (input - 1) / 8;
            ASSERT_TRUE(levels.load());
            for (int p = 0; p < 3; ++p)
                levels.writeString("Device1", QStringLiteral("Port%1").arg(p),
                                   QString::number(p == port ? 1 << (input - 1) % 8 : 0));
            ASSERT_TRUE(levels.save());
            poll(cHardwareManager::kReadInputs);
            for (int m = 1; m <= c.inputs; ++m)
                ASSERT_EQ(line(1, m).State, m == input) << "input " << input << ", line " << m;
        }

        const int firstOutput = c.inputs + 1;
        for (int output = firstOutput; output <= c.inputs + c.outputs; ++output) {
            ASSERT_TRUE(SetHardware(HardwareNo(1, output), hwOn));
            poll(cHardwareManager::kWriteOutputs);
            const int port = (output - firstOutput) / 8;
            IniFile written(path + QStringLiteral(".outputs"));
            ASSERT_TRUE(written.load());
            for (int p = 0; p <= (c.outputs - 1) / 8; ++p)
                EXPECT_EQ(written.readInt("Device1", QStringLiteral("Output%1").arg(p), -1),
                          p == port ? 1 << (output - firstOutput) % 8 : 0)
                    << "output " << output << ", port " << p;
            // The line is switched off again, so the next check finds only one bit set.
            ASSERT_TRUE(SetHardware(HardwareNo(1, output), hwOff));
        }
        // Closing before the next pass releases the file driver's card before a new driver
        // replaces it.
        manager.CloseCards();
    }
}

TEST_F(HardwareManagerTest, EveryInputEdgeIsReportedOnceInBothDirections) {
    cSimulatedDioDriver::Board& board = ioCard();
    line(1, 3).ActiveLow = true;
    manager.LoadSettings(true);
    board.Inputs[0] = 0x04; // line 3 high: active-low, so inactive
    poll();
    EXPECT_TRUE(callback.calls.isEmpty());
    board.Inputs[0] = 0x01; // line 1 pressed, line 3 low: active
    poll();
    // The second poll with unchanged inputs adds no calls, so each edge is reported once.
    poll();
    EXPECT_EQ(callback.calls, QStringList({"process 1-1", "process 1-3"}));
    EXPECT_TRUE(line(1, 1).State);
    EXPECT_TRUE(line(1, 3).State);
    board.Inputs[0] = 0x04;
    poll();
    // The release of both lines gives the third and fourth calls.
    EXPECT_EQ(callback.calls.size(), 4);
    EXPECT_FALSE(line(1, 1).State);
}

TEST_F(HardwareManagerTest, ThePollDoesOnlyWhatItIsAskedAndNothingWhileHeld) {
    cSimulatedDioDriver::Board& board = ioCard();
    manager.LoadSettings(true);
    board.Inputs[0] = 1;
    // Asked only to write, the poll reads nothing. Its one write is the first write after loading.
    poll(cHardwareManager::kWriteOutputs);
    EXPECT_TRUE(callsOf(dio->Calls, "Read").isEmpty());
    EXPECT_EQ(writes().size(), 1);
    poll(cHardwareManager::kReadInputs);
    EXPECT_EQ(callsOf(dio->Calls, "Read").size(), 1);
    EXPECT_EQ(writes().size(), 1);
    // With checking off, a poll makes no driver call at all. Even a pulse 5 s past its end keeps
    // running.
    manager.SetCheckingEnabled(false);
    const int callsBefore = dio->Calls.size();
    board.Inputs[0] = 0;
    ASSERT_TRUE(SetHardware(9, hwPulse));
    Clock::advance(5000);
    poll();
    EXPECT_EQ(dio->Calls.size(), callsBefore);
    EXPECT_TRUE(line(1, 9).PulseRunning()) << "no pulse ends while held";
}

TEST_F(HardwareManagerTest, AFailingCardIsReportedOncePerEpisodeAndAFailedWriteIsRetried) {
    cSimulatedDioDriver::Board& board = ioCard();
    manager.LoadSettings(true);
    poll();
    // Each named call fails for its next 9 attempts, more than the polls below make.
    board.Failures["Read"] = 9;
    board.Failures["Write"] = 9;
    ASSERT_TRUE(SetHardware(9, hwOn));
    for (int i = 0; i < 5; ++i)
        poll();
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 2) << "one for reading, one for writing";
    // One write from the first poll plus one failed retry on each of the five polls gives 6.
    EXPECT_EQ(writes().size(), 6) << "the changed byte is tried on every poll until it goes";
    board.Failures.clear();
    poll();
    EXPECT_EQ(board.Outputs[0], 1);
    poll();
    // Once the write succeeds, the next poll finds nothing changed and writes nothing, so the
    // count stays at 7.
    EXPECT_EQ(writes().size(), 7);
    board.Failures["Read"] = 9;
    poll();
    EXPECT_EQ(TestEnvironment::shownMessages().size(), 3) << "a new episode is reported again";
    EXPECT_TRUE(TestEnvironment::shownMessages()[0].text.startsWith(
        "There was a problem reading data from the Advantech Card for Hardware Card 1"));
}

TEST_F(HardwareManagerTest, HandlesAreClosedBeforeReopeningAndWhenOpeningFails) {
    cSimulatedDioDriver::Board& board = ioCard();
    manager.LoadSettings(true);
    manager.LoadSettings(true);
    // Loading twice closes the first handle before opening again, so one handle stays open.
    EXPECT_EQ(dio->OpenHandles(), 1);
    EXPECT_TRUE(manager.CardNeedsPolling(1));
    // GetFeatures failing while the card opens leaves no open handle, a DriverHandle of 0, and no
    // polling for the card.
    board.Failures["GetFeatures"] = 3;
    manager.LoadSettings(true);
    EXPECT_EQ(dio->OpenHandles(), 0);
    EXPECT_EQ(card(1).DriverHandle, 0);
    EXPECT_FALSE(manager.CardNeedsPolling(1));
    board.Failures.clear();
    manager.LoadSettings(true);
    manager.CloseCards();
    EXPECT_EQ(dio->OpenHandles(), 0);
    EXPECT_EQ(card(1).DriverHandle, 0);
}

TEST_F(HardwareManagerTest, OpeningReadsTheCurrentOutputsBackAndClearsEveryOtherState) {
    cSimulatedDioDriver::Board& board = ioCard();
    board.Outputs[0] = 0x05;
    line(1, 11).ActiveLow = true;
    line(1, 12).ActiveLow = true;
    line(1, 2).State = true;
    manager.LoadSettings(true);
    EXPECT_TRUE(line(1, 9).State);
    EXPECT_FALSE(line(1, 10).State);
    EXPECT_FALSE(line(1, 11).State) << "active-low and driven high: off";
    EXPECT_TRUE(line(1, 12).State) << "active-low and driven low: on";
    EXPECT_FALSE(line(1, 2).State);
}

TEST_F(HardwareManagerTest, JoystickButtonsAndTheFourHatDirectionsAreInputs) {
    joystick->caps[0] = {3, true};
    makeCard(2, hwCardJoystick, 0);
    manager.LoadSettings(true);
    EXPECT_TRUE(manager.CardNeedsPolling(2));
    const struct {
        std::uint32_t buttons;
        std::uint32_t pov;
        QList<bool> active; // buttons 1-3, forward, backward, left, right
    } cases[] = {
        {0b101, IJoystickDriver::kPOVCentred, {true, false, true, false, false, false, false}},
        {0, 0, {false, false, false, true, false, false, false}},
        {0, 18000, {false, false, false, false, true, false, false}},
        {0, 27000, {false, false, false, false, false, true, false}},
        {0b010, 9000, {false, true, false, false, false, false, true}},
        {0, 4500, {false, false, false, false, false, false, false}},
    };
    for (const auto& c : cases) {
        joystick->positions[0] = {c.buttons, c.pov};
        poll();
        QList<bool> active;
        for (int m = 1; m <= 7; ++m)
            active.append(line(2, m).State);
        EXPECT_EQ(active, c.active) << c.pov;
    }
    joystick->readable = false;
    joystick->positions[0] = {0b111, 0};
    poll();
    EXPECT_FALSE(line(2, 1).State) << "an unreadable joystick is left as it was";
}

TEST_F(HardwareManagerTest, NoJoystickNoPolling) {
    // With no joystick present, the card opens but is not polled.
    joystick->devices = 0;
    makeCard(1, hwCardJoystick, 0);
    manager.LoadSettings(true);
    EXPECT_FALSE(manager.CardNeedsPolling(1));
}

TEST_F(HardwareManagerTest, TheTimerPollsEveryHundredMillisecondsOnceACardNeedsIt) {
    cSimulatedDioDriver::Board& board = ioCard();
    manager.SetPollInterval(cHardwareManager::kPollIntervalMs);
    manager.LoadSettings(true);
    EXPECT_TRUE(manager.Polling());
    board.Inputs[0] = 1;
    EXPECT_TRUE(QTest::qWaitFor([&] { return line(1, 1).State; }, 5000));
}
